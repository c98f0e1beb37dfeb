#pragma once
// Test doubles for what the layer tree asks of the renderer and the image
// cache: a picture layer that keeps its settings and counts its draws, plain
// memory surfaces, and an image source with named images.
//
// The tree only passes surfaces around, so a fake surface travels as an
// opaque ISurface pointer that shares ownership with it.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "layers/layer_factory.h"

namespace velmora {

struct CFakeSurface {
  int32_t width = 0;
  int32_t height = 0;
  int32_t format = kSurfaceAlpha;
  bool render_target = false;
  bool lockable = true;
  std::vector<uint8_t> pixels;

  uint32_t Pixel(int32_t x, int32_t y) const {
    const size_t at = (static_cast<size_t>(y) * width + x) * 4;
    return pixels[at] | pixels[at + 1] << 8 | pixels[at + 2] << 16 |
           static_cast<uint32_t>(pixels[at + 3]) << 24;
  }
};

inline SurfacePtr AsSurface(const std::shared_ptr<CFakeSurface>& fake) {
  return SurfacePtr(fake, reinterpret_cast<ISurface*>(fake.get()));
}
inline CFakeSurface& Fake(const ISurface& surface) {
  return *reinterpret_cast<CFakeSurface*>(const_cast<ISurface*>(&surface));
}

inline SurfacePtr MakeFakeSurface(int32_t w, int32_t h, int32_t format, uint32_t color) {
  auto fake = std::make_shared<CFakeSurface>();
  fake->width = w;
  fake->height = h;
  fake->format = format;
  const size_t bpp = format == kSurfaceGrey ? 1 : 4;
  fake->pixels.resize(static_cast<size_t>(w) * h * bpp);
  for (size_t i = 0; i < fake->pixels.size(); i += bpp) {
    for (size_t b = 0; b < bpp; ++b) fake->pixels[i + b] = (color >> (8 * b)) & 0xFF;
  }
  return AsSurface(fake);
}

// A picture layer that records what it is given and how often it is drawn.
class CFakePicture : public ILayer, public CDisplayObject {
 public:
  std::shared_ptr<IDisplayObject> Clone(bool copy_state) const override {
    auto clone = std::make_shared<CFakePicture>();
    if (copy_state) {
      clone->CopyDisplayState(*this);
      clone->m_surface = m_surface;
      clone->m_mask = m_mask;
      clone->m_threshold = m_threshold;
      clone->m_draggable = m_draggable;
      clone->m_enabled = m_enabled;
    }
    return clone;
  }
  float GetWidth() const override { return m_surface ? static_cast<float>(Fake(*m_surface).width) : 0; }
  float GetHeight() const override {
    return m_surface ? static_cast<float>(Fake(*m_surface).height) : 0;
  }
  float GetRight() const override { return GetLeft() + GetWidth() - 1; }
  float GetBottom() const override { return GetTop() + GetHeight() - 1; }

  SurfacePtr GetSurface() const override { return m_surface; }
  SurfacePtr GetMask() const override { return m_mask; }
  uint32_t GetColorKey() const override { return 0; }
  std::pair<int32_t, int32_t> GetMaskParams() const override { return {-1, 0}; }
  int32_t GetClickableThreshold() const override { return m_threshold; }
  bool GetDraggable() const override { return m_draggable; }
  TRectF GetDragArea() const override { return m_drag_area; }
  LayerEventHandler GetHandler(int32_t) const override { return {}; }
  bool GetHandlerEnabled(int32_t kind) const override { return m_enabled.at(static_cast<size_t>(kind)); }
  void SetSurface(SurfacePtr surface) override {
    m_surface = std::move(surface);
    AddDirty(kDirtyPixels);
  }
  void SetMask(SurfacePtr surface) override { m_mask = std::move(surface); }
  void SetColorKey(uint32_t) override {}
  void SetMaskParams(int32_t, int32_t) override {}
  void SetClickableThreshold(int32_t value) override { m_threshold = value; }
  void SetDraggable(bool on) override { m_draggable = on; }
  void SetDragArea(const TRectF& area) override { m_drag_area = area; }
  void SetHandler(int32_t, LayerEventHandler) override {}
  void SetHandlerEnabled(int32_t kind, bool on) override { m_enabled.at(static_cast<size_t>(kind)) = on; }
  void BeginDrag() override {}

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
};

class CFakeFactory : public ILayerFactory {
 public:
  LayerPtr CreateLayer() override { return std::make_shared<CFakePicture>(); }
  SurfacePtr CreateFilledSurface(int32_t w, int32_t h, int32_t format, uint32_t color) override {
    ++surfaces_made;
    return MakeFakeSurface(w, h, format, color);
  }
  SurfacePtr CreateRenderTarget(int32_t w, int32_t h, int32_t format) override {
    ++targets_made;
    SurfacePtr s = MakeFakeSurface(w, h, format, 0);
    Fake(*s).render_target = true;
    return s;
  }
  SurfacePtr GetRenderTarget() override { return m_target; }
  void SetRenderTarget(SurfacePtr target) override { m_target = std::move(target); }
  void ClearTarget() override { ++clears; }
  CSurfaceInfo DescribeSurface(const ISurface& s) override {
    return {Fake(s).width, Fake(s).height, Fake(s).format};
  }
  SurfacePtr CopySurface(const ISurface& s) override {
    auto copy = std::make_shared<CFakeSurface>(Fake(s));
    return AsSurface(copy);
  }
  bool LockPixels(ISurface& s, CPixelView& view) override {
    CFakeSurface& f = Fake(s);
    if (!f.lockable || f.pixels.empty()) return false;
    view = {f.pixels.data(), f.width, f.height, f.width * (f.format == kSurfaceGrey ? 1 : 4),
            f.format};
    return true;
  }

  int surfaces_made = 0;
  int targets_made = 0;
  int clears = 0;

 private:
  SurfacePtr m_target;
};

class CFakeImages : public IImageSource {
 public:
  SurfacePtr Bind(std::string_view name) override {
    auto it = images.find(std::string(name));
    if (it == images.end()) return nullptr;
    ++binds[it->first];
    return it->second;
  }
  void Unbind(const SurfacePtr& surface) override {
    for (auto& [name, image] : images) {
      if (image == surface) --binds[name];
    }
  }
  bool IsShared(const ISurface& surface) override {
    for (auto& [name, image] : images) {
      if (image.get() == &surface) return true;
    }
    return false;
  }

  std::map<std::string, SurfacePtr> images;
  std::map<std::string, int> binds;
};

}  // namespace velmora
