#pragma once
// CLayer: the picture layer of the software renderer. It holds an image,
// an optional mask or rule image and the pointer-interaction settings, and
// draws itself in the render pass: the image is resampled through the world
// matrix into a prepared image in screen space (cached until the matrix, the
// pixels, the clip or the mask change), then blended onto the render target
// in the layer mode.

#include <array>
#include <memory>
#include <optional>

#include <vector>

#include "graphics/blend.h"
#include "graphics/resample.h"
#include "layers/surface.h"
#include "layers/display_object.h"
#include "layers/layer.h"
#include "layers/layer_interaction.h"

namespace velmora {

class CSoftwareRenderer;

class CLayer : public ILayer, public CDisplayObject {
 public:
  explicit CLayer(CSoftwareRenderer* renderer);

  std::shared_ptr<IDisplayObject> Clone(bool copy_state) const override;

  float GetRight() const override;
  float GetBottom() const override;
  float GetWidth() const override;
  float GetHeight() const override;

  SurfacePtr GetSurface() const override { return m_surface; }
  SurfacePtr GetMask() const override { return m_mask; }
  uint32_t GetColorKey() const override { return m_colorKey; }
  std::pair<int32_t, int32_t> GetMaskParams() const override { return {m_maskVague, m_maskPosition}; }
  int32_t GetClickableThreshold() const override { return m_clickableThreshold; }
  bool GetDraggable() const override { return m_draggable; }
  TRectF GetDragArea() const override { return m_dragArea; }
  LayerEventHandler GetHandler(int32_t kind) const override;
  bool GetHandlerEnabled(int32_t kind) const override;

  void SetSurface(SurfacePtr surface) override;
  // Accepted only for an image of format 1 or 2 and a format-0 mask of the
  // image's size; null removes the mask. Anything else changes nothing.
  void SetMask(SurfacePtr surface) override;
  void SetColorKey(uint32_t rgb) override;
  void SetMaskParams(int32_t vague, int32_t position) override;
  void SetClickableThreshold(int32_t value) override { m_clickableThreshold = value; }
  void SetDraggable(bool on) override { m_draggable = on; }
  void SetDragArea(const TRectF& area) override { m_dragArea = area; }
  void SetHandler(int32_t kind, LayerEventHandler handler) override;
  void SetHandlerEnabled(int32_t kind, bool on) override;
  // A drag starts at the pointer (fires dragin); nothing unless draggable.
  void BeginDrag() override;
  // Whether the pointer of this frame is over a pixel of the layer as drawn
  // (through the inverse world matrix, with the clickable threshold).
  bool IsHit();
  const CLayerPointerState& GetPointerState() const { return m_pointerState; }

  // Resamples the image into screen space when something changed.
  void Prepare(const CMatrix2D& world_matrix, uint32_t change_bits, bool smooth) {
    PrepareAndBlend(world_matrix, change_bits, smooth, nullptr);
  }
  // Makes the alpha of the rule mask from the mask and its parameters.
  void BuildRuleAlpha();

  // For tests and the renderer: the prepared image and where it goes.
  const SurfacePtr& GetPrepared() const { return m_prepared; }
  TRectI GetScreenRect() const { return m_screenRect; }

 protected:
  void RecomputeWorldMatrix() override;
  // The pointer interaction step (clicks, hover, dragging).
  void OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;
  void OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;

 private:
  // Where a freshly resampled band goes: the target pixel of the prepared
  // image's first pixel, its pitch and the blend.
  struct CRowBlend {
    CBlendParams params;
    uint8_t* target = nullptr;
    int64_t pitch = 0;
  };
  // Prepare; with `alpha`, a layer resampled row by row is also blended as
  // it goes (answers true then, and Blend is not needed).
  bool PrepareAndBlend(const CMatrix2D& world_matrix, uint32_t change_bits, bool smooth, const float* alpha);
  void Blend(float alpha);
  // The blend of the prepared image (of `source_format`) at `alpha`, or
  // nothing when it draws nothing.
  std::optional<CBlendParams> MakeBlendParams(float alpha, int32_t source_format) const;
  // The image region drawn: the clip limited to the image, or all of it.
  TRectI SourceRegion() const;
  bool HasClip() const;
  // Resamples a 4-byte image without a mask into `prepared`, row by row,
  // and records each row's run of pixels that came from the image.
  // Without `prepared` the rows go through a scratch band and only to the
  // blend.
  void PrepareRows4(CSurface* prepared, int32_t width, int32_t height, const TRectI& region, int64_t row_x,
                    int64_t row_y, int64_t step_xx, int64_t step_yx, int64_t step_xy, int64_t step_yy,
                    bool smooth, uint32_t alpha_or, const CRowBlend* blend);

  CSoftwareRenderer* m_renderer;
  SurfacePtr m_surface;
  SurfacePtr m_mask;
  std::shared_ptr<CSurface> m_ruleAlpha;
  int32_t m_ruleVague = -2;
  int32_t m_rulePosition = 0;
  const ISurface* m_ruleMask = nullptr;
  uint32_t m_colorKey = 0;
  int32_t m_maskVague = -1;
  int32_t m_maskPosition = 0;
  CMatrix2D m_inverseMatrix;
  TRectI m_screenRect;
  SurfacePtr m_prepared;
  // The prepared image when this layer made it (not the image itself).
  std::shared_ptr<CSurface> m_preparedStore;
  // Per row of the prepared image, the pixels that came from the image;
  // the rest is transparent. Empty when not known.
  std::vector<CSpan> m_rowSpans;
  bool m_needsPrepare = true;
  // Whether the last prepare came from a change, and whether it went
  // straight to the target without a prepared image.
  bool m_changedLastTime = false;
  bool m_streamed = false;
  std::vector<uint8_t> m_bandScratch;
  // The render target's size generation the prepared image was made for.
  uint64_t m_targetGeneration = 0;

  int32_t m_clickableThreshold = 0;
  bool m_draggable = false;
  TRectF m_dragArea;
  std::array<LayerEventHandler, kLayerEventCount> m_handlers;
  std::array<bool, kLayerEventCount> m_handlerEnabled{};
  CLayerPointerState m_pointerState;
};

}  // namespace velmora
