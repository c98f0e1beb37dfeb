/*
 * CFakeFactory stands in for the renderer: it hands out CFakePicture layers and plain CSurface
 * objects, counts surfaces made and target clears, and holds a render target. CFakePicture keeps
 * most settings in its own fields and returns them unchanged, but drops the color key and mask
 * parameters. CFakeImages serves surfaces from a name map and counts binds per name, so tests can
 * check that images are bound and released.
 */
#pragma once
// Test doubles for what the layer tree asks of the renderer and the image
// cache: a picture layer that keeps its settings and counts its draws, plain
// memory surfaces, and an image source with named images.
//

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layers/layer_factory.h"

namespace velmora {

// Creates the surface and fills it with `color` before returning it.
inline SurfacePtr MakeSurface(int32_t w, int32_t h, int32_t format, uint32_t color) {
  auto surface = std::make_shared<CSurface>();
  surface->Create(w, h, format, 0);
  surface->Fill(color);
  return surface;
}

// A surface whose pixels cannot be reached (as a texture that is not
// lockable).
class CUnreadableSurface : public CSurface {
 public:
  // Every row reads as nullptr, so any code that needs pixels from this surface gets none.
  uint8_t* GetRow(int32_t) override { return nullptr; }
  const uint8_t* GetRow(int32_t) const override { return nullptr; }
};

inline uint32_t PixelAt(const SurfacePtr& surface, int32_t x, int32_t y) {
  return static_cast<uint32_t>(surface->GetPixel(x, y));
}

// A picture layer that records what it is given and how often it is drawn.
class CFakePicture : public ILayer, public CDisplayObject {
 public:
  // Name and draw log are always carried over, so a clone logs into the same list as its source;
  // display state, surfaces, flags and handlers only when copy_state is set. The render and update
  // counters start at 0 either way.
  std::shared_ptr<IDisplayObject> Clone(bool copy_state) const override {
    auto clone = std::make_shared<CFakePicture>();
    clone->name = name;
    clone->draw_log = draw_log;
    if (copy_state) {
      clone->CopyDisplayState(*this);
      clone->m_surface = m_surface;
      clone->m_mask = m_mask;
      clone->m_threshold = m_threshold;
      clone->m_draggable = m_draggable;
      clone->m_enabled = m_enabled;
      clone->m_handlers = m_handlers;
    }
    return clone;
  }
  float GetWidth() const override {
    return m_surface ? static_cast<float>(m_surface->GetWidth()) : 0;
  }
  float GetHeight() const override {
    return m_surface ? static_cast<float>(m_surface->GetHeight()) : 0;
  }
  // Inclusive edges: a 4-wide surface at left 10 ends at 13; with no surface the width is 0 and
  // the right edge is left - 1.
  float GetRight() const override { return GetLeft() + GetWidth() - 1; }
  float GetBottom() const override { return GetTop() + GetHeight() - 1; }

  SurfacePtr GetSurface() const override { return m_surface; }
  SurfacePtr GetMask() const override { return m_mask; }
  uint32_t GetColorKey() const override { return 0; }
  std::pair<int32_t, int32_t> GetMaskParams() const override { return {-1, 0}; }
  int32_t GetClickableThreshold() const override { return m_threshold; }
  bool GetDraggable() const override { return m_draggable; }
  TRectF GetDragArea() const override { return m_drag_area; }
  LayerEventHandler GetHandler(int32_t kind) const override {
    // at() throws std::out_of_range for a kind outside the array.
    return m_handlers.at(static_cast<size_t>(kind));
  }
  bool GetHandlerEnabled(int32_t kind) const override { return m_enabled.at(static_cast<size_t>(kind)); }
  void SetSurface(SurfacePtr surface) override {
    m_surface = std::move(surface);
    // A new surface marks pixels dirty so the next render draws it; SetMask marks nothing.
    AddDirty(kDirtyPixels);
  }
  void SetMask(SurfacePtr surface) override { m_mask = std::move(surface); }
  // Color key and mask parameters are discarded; the getters above return fixed values.
  void SetColorKey(uint32_t) override {}
  void SetMaskParams(int32_t, int32_t) override {}
  void SetClickableThreshold(int32_t value) override { m_threshold = value; }
  void SetDraggable(bool on) override { m_draggable = on; }
  void SetDragArea(const TRectF& area) override { m_drag_area = area; }
  void SetHandler(int32_t kind, LayerEventHandler handler) override {
    m_handlers.at(static_cast<size_t>(kind)) = std::move(handler);
  }
  void SetHandlerEnabled(int32_t kind, bool on) override { m_enabled.at(static_cast<size_t>(kind)) = on; }
  void BeginDrag() override {}

  // Counted by the hooks, so tests see how many passes reached this layer.
  int renders = 0;
  int updates = 0;
  // Appends its name to this list when drawn (drawing order).
  std::vector<std::string>* draw_log = nullptr;
  std::string name;

 protected:
  void OnUpdate(const CMatrix2D&, float, uint32_t) override { ++updates; }
  void OnRender(const CMatrix2D&, float, uint32_t) override {
    ++renders;
    if (draw_log) draw_log->push_back(name);
  }

 private:
  SurfacePtr m_surface;
  SurfacePtr m_mask;
  int32_t m_threshold = 0;
  bool m_draggable = false;
  TRectF m_drag_area;
  std::array<bool, kLayerEventCount> m_enabled{true, true, true, true, true, true};
  // Handlers start empty.
  std::array<LayerEventHandler, kLayerEventCount> m_handlers;
};

class CFakeFactory : public ILayerFactory {
 public:
  LayerPtr CreateLayer() override { return std::make_shared<CFakePicture>(); }
  SurfacePtr CreateSurface() override {
    ++surfaces_made;
    return std::make_shared<CSurface>();
  }
  SurfacePtr GetRenderTarget() override { return m_target; }
  void SetRenderTarget(SurfacePtr target) override { m_target = std::move(target); }
  // Counts every call, even when no target is set.
  void ClearTarget() override {
    ++clears;
    if (m_target) m_target->Clear();
  }

  int surfaces_made = 0;
  int clears = 0;

 private:
  SurfacePtr m_target;
};

class CFakeImages : public IImageSource {
 public:
  SurfacePtr Bind(std::string_view name) override {
    auto it = images.find(std::string(name));
    // An unknown name returns nullptr and leaves the counts alone.
    if (it == images.end()) return nullptr;
    ++binds[it->first];
    return it->second;
  }
  void Unbind(const SurfacePtr& surface) override {
    for (auto& [name, image] : images) {
      // Every name holding this surface loses one bind; a surface in no entry changes no count.
      if (image == surface) --binds[name];
    }
  }
  bool IsShared(const ISurface& surface) override {
    for (auto& [name, image] : images) {
      // Compares by address, so only the very surface objects in the map count as shared.
      if (image.get() == &surface) return true;
    }
    return false;
  }

  std::map<std::string, SurfacePtr> images;
  std::map<std::string, int> binds;
};

}  // namespace velmora
