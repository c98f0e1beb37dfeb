/*
 * Implements the picture layer. The setters record the image, mask, colour key and rule parameters
 * and mark dirty bits only when something changes. In the update pass OnUpdate runs the pointer
 * step, using IsHit against the inverse world matrix. In the render pass OnRender rebuilds the
 * cached rule alpha, then PrepareAndBlend resamples into m_prepared (blending row by row when it
 * can), and Blend draws the prepared image onto the renderer's current target, clipped to the
 * screen and to each row's run.
 */
#include "graphics/software_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/blend.h"
#include "graphics/resample.h"
#include "graphics/software_renderer.h"
#include "layers/layer_hit_test.h"

namespace velmora {

// Every event handler starts enabled, so setting a handler is enough for it to fire.
CLayer::CLayer(CSoftwareRenderer* renderer) : m_renderer(renderer) { m_handlerEnabled.fill(true); }

// Without copy_state only the renderer is shared. The prepared image is not copied, so
// kDirtyPixels makes the copy resample on its first render.
std::shared_ptr<IDisplayObject> CLayer::Clone(bool copy_state) const {
  auto copy = std::make_shared<CLayer>(m_renderer);
  if (copy_state) {
    copy->CopyDisplayState(*this);
    copy->m_surface = m_surface;
    copy->m_mask = m_mask;
    copy->m_colorKey = m_colorKey;
    copy->m_maskVague = m_maskVague;
    copy->m_maskPosition = m_maskPosition;
    copy->m_inverseMatrix = m_inverseMatrix;
    copy->m_clickableThreshold = m_clickableThreshold;
    copy->m_draggable = m_draggable;
    copy->m_dragArea = m_dragArea;
    copy->m_handlers = m_handlers;
    copy->m_handlerEnabled = m_handlerEnabled;
    copy->m_pointerState = m_pointerState;
    copy->AddDirty(kDirtyPixels);
  }
  return copy;
}

// Zero without an image, so GetRight and GetBottom then equal GetLeft and GetTop.
float CLayer::GetWidth() const { return m_surface ? static_cast<float>(m_surface->GetWidth()) : 0; }
float CLayer::GetHeight() const {
  return m_surface ? static_cast<float>(m_surface->GetHeight()) : 0;
}
float CLayer::GetRight() const { return GetLeft() + GetWidth(); }
float CLayer::GetBottom() const { return GetTop() + GetHeight(); }

// A kind outside 0..kLayerEventCount-1 reads as no handler, and SetHandler and SetHandlerEnabled
// ignore it.
LayerEventHandler CLayer::GetHandler(int32_t kind) const {
  return kind >= 0 && kind < kLayerEventCount ? m_handlers[static_cast<size_t>(kind)] : nullptr;
}
bool CLayer::GetHandlerEnabled(int32_t kind) const {
  return kind >= 0 && kind < kLayerEventCount && m_handlerEnabled[static_cast<size_t>(kind)];
}
void CLayer::SetHandler(int32_t kind, LayerEventHandler handler) {
  if (kind >= 0 && kind < kLayerEventCount) m_handlers[static_cast<size_t>(kind)] = std::move(handler);
}
void CLayer::SetHandlerEnabled(int32_t kind, bool on) {
  if (kind >= 0 && kind < kLayerEventCount) m_handlerEnabled[static_cast<size_t>(kind)] = on;
}

void CLayer::SetSurface(SurfacePtr surface) {
  m_surface = std::move(surface);
  // In colour-key mode the mode's own data depends on the pixels, so it is marked as well.
  AddDirty(GetLayerMode() == kLayerModeColorKey ? kDirtyPixels | kDirtyModeData : kDirtyPixels);
}

void CLayer::SetMask(SurfacePtr surface) {
  if (!surface) {
    // Removing an absent mask marks nothing dirty.
    if (m_mask) AddDirty(kDirtyPixels);
    m_mask.reset();
    return;
  }
  if (!m_surface || m_surface->GetFormat() == kFormatGrey || surface->GetFormat() != kFormatGrey ||
      surface->GetWidth() != m_surface->GetWidth() || surface->GetHeight() != m_surface->GetHeight()) {
    // A rejected mask leaves the current one in place.
    return;
  }
  m_mask = std::move(surface);
  AddDirty(kDirtyPixels);
}

void CLayer::SetColorKey(uint32_t rgb) {
  if (m_colorKey == rgb) return;
  m_colorKey = rgb;
  AddDirty(kDirtyPixels);
}

void CLayer::SetMaskParams(int32_t vague, int32_t position) {
  if (m_maskVague == vague && m_maskPosition == position) return;
  m_maskVague = vague;
  m_maskPosition = position;
  AddDirty(kDirtyPixels);
}

void CLayer::RecomputeWorldMatrix() {
  CDisplayObject::RecomputeWorldMatrix();
  // The inverse is used by IsHit to map the pointer back into image pixels. m_needsPrepare is set
  // because the prepared image depends on the matrix.
  m_inverseMatrix = CMatrix2D::Inverse(GetWorldMatrix());
  m_needsPrepare = true;
}

bool CLayer::IsHit() {
  CLayerInteraction* interaction = m_renderer->GetInteraction();
  if (interaction == nullptr || !m_surface) return false;
  CHitTestTarget target;
  target.inverse = m_inverseMatrix;
  target.width = GetWidth();
  target.height = GetHeight();
  // With a clip, the clip's corner is passed so the hit test can offset into the image.
  if (HasClip()) {
    target.clip_left = GetClip().left;
    target.clip_top = GetClip().top;
  }
  target.image = m_surface.get();
  target.threshold = m_clickableThreshold;
  return HitTestPicture(target, interaction->Pointer().hit);
}

void CLayer::BeginDrag() {
  if (CLayerInteraction* interaction = m_renderer->GetInteraction()) {
    m_pointerState.BeginDrag(*this, *interaction);
  }
}

void CLayer::OnUpdate(const CMatrix2D&, float, uint32_t) {
  CLayerInteraction* interaction = m_renderer->GetInteraction();
  // IsHit is evaluated before Step runs, so the step sees this frame's hit.
  if (interaction == nullptr || !CLayerPointerState::Wants(*this)) return;
  // The render pass of this frame draws a dragged layer at its new place.
  if (m_pointerState.Step(*this, *interaction, IsHit())) KeepPending(kDirtyMatrix);
}

void CLayer::OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) {
  BuildRuleAlpha();
  // Smoothing is used only when the matrix scales, rotates or shears. A false answer means nothing
  // was blended during the resample, so Blend draws the prepared image.
  if (!PrepareAndBlend(world_matrix, change_bits, !world_matrix.IsIdentityLinear(), &alpha)) Blend(alpha);
}

void CLayer::BuildRuleAlpha() {
  // A negative vague value turns the rule off. The table is rebuilt only when the mask object or
  // either parameter changes.
  if (!m_mask || m_maskVague < 0) {
    m_ruleAlpha.reset();
    return;
  }
  if (m_ruleAlpha && m_ruleVague == m_maskVague && m_rulePosition == m_maskPosition &&
      m_ruleMask == m_mask.get()) {
    return;
  }
  // One alpha per grey level, then one look-up per pixel.
  const int v = m_maskVague;
  const int p = m_maskPosition;
  // With v 0 the table is a hard cut: 255 up to p, 0 above, and this zero scale is never used.
  const double scale = v > 0 ? 256.0 / (2.0 * v) : 0;
  uint8_t table[256];
  for (int u = 0; u < 256; ++u) {
    if (p - v >= u) {
      table[u] = 255;
    } else if (u < p + v) {
      // Example with v 16 and p 128: scale 8, so u 112 gives 255, u 120 gives (144 - 120) * 8 =
      // 192, u 143 gives 8, and u 144 gives 0.
      table[u] = static_cast<uint8_t>(std::min(255.0, std::floor((p + v - u) * scale)));
    } else {
      table[u] = 0;
    }
  }
  if (!m_ruleAlpha) m_ruleAlpha = std::make_shared<CSurface>();
  // Kept as one alpha byte per pixel.
  m_ruleAlpha->Create(m_mask->GetWidth(), m_mask->GetHeight(), kFormatGrey, 0);
  for (int32_t y = 0; y < m_mask->GetHeight(); ++y) {
    const uint8_t* in = m_mask->GetRow(y);
    uint8_t* out = m_ruleAlpha->GetRow(y);
    for (int32_t x = 0; x < m_mask->GetWidth(); ++x) out[x] = table[in[x]];
  }
  m_ruleVague = m_maskVague;
  m_rulePosition = m_maskPosition;
  m_ruleMask = m_mask.get();
  // The prepared image uses the rule alpha, so it has to be remade.
  m_needsPrepare = true;
}

std::optional<CBlendParams> CLayer::MakeBlendParams(float alpha, int32_t source_format) const {
  CBlendParams params;
  // The alpha is rounded to the nearest step: 0.5 gives floor(128.0) = 128. Any alpha below about
  // 1/510 gives 0, and nothing is drawn.
  params.alpha = static_cast<int32_t>(std::floor(alpha * 255.0f + 0.5f));
  if (params.alpha <= 0) return std::nullopt;
  params.alpha = std::min(params.alpha, 255);
  // With a mask the prepared image is blended as alpha, whatever its own format.
  params.source_kind = m_mask ? kFormatAlpha : source_format;
  params.target_format = m_renderer->GetTarget().GetFormat();
  params.mode = GetLayerMode();
  params.color_key = m_colorKey;
  return params;
}

void CLayer::Blend(float alpha) {
  // A grey image without a mask draws nothing.
  if (!m_prepared || m_prepared->GetRow(0) == nullptr || m_prepared->GetBytesPerPixel() != 4) return;
  ISurface& target = m_renderer->GetTarget();
  const TRectI& r = m_screenRect;
  const int32_t x0 = std::max(r.left, 0), y0 = std::max(r.top, 0);
  // The right and bottom edges are inclusive. Example: left -10 with a prepared width of 100 on a
  // 640-wide target gives x0 = 0 and x1 = min(right, 639, 89). Source columns then start at x0 -
  // left = 10.
  const int32_t x1 = std::min({r.right, target.GetWidth() - 1, r.left + m_prepared->GetWidth() - 1});
  const int32_t y1 = std::min({r.bottom, target.GetHeight() - 1, r.top + m_prepared->GetHeight() - 1});
  if (x1 < x0 || y1 < y0 || target.GetFormat() == kFormatGrey) return;
  // Copy mode replaces the target pixels without blending or alpha. The target is cleared only
  // when the rect leaves part of it uncovered, and the mode lasts for one blend.
  if (m_renderer->GetCopyMode()) {
    if (r.left > 0 || r.top > 0 || r.right < target.GetWidth() - 1 || r.bottom < target.GetHeight() - 1) {
      target.Clear();
    }
    if (m_prepared->GetBytesPerPixel() == 4) {
      for (int32_t y = y0; y <= y1; ++y) {
        std::memcpy(target.GetRow(y) + x0 * 4, m_prepared->GetRow(y - r.top) + (x0 - r.left) * 4,
                    static_cast<size_t>(x1 - x0 + 1) * 4);
      }
    }
    m_renderer->SetCopyMode(false);
    return;
  }
  const std::optional<CBlendParams> made = MakeBlendParams(alpha, m_prepared->GetFormat());
  if (!made) return;
  const CBlendParams& params = *made;
  // Row addresses are taken once: the surfaces are plain rows at a pitch.
  uint8_t* target_row = target.GetRow(y0) + int64_t{x0} * 4;
  const uint8_t* source_row = m_prepared->GetRow(y0 - r.top) + int64_t{x0 - r.left} * 4;
  const int64_t target_pitch = target.GetPitch(), source_pitch = m_prepared->GetPitch();
  // Outside a row's run the prepared pixels are transparent black, which
  // every mode but the colour key leaves alone: only the run is blended.
  if (m_rowSpans.empty() || params.mode == kLayerModeColorKey) {
    BlendRect(params, target_row, target_pitch, source_row, source_pitch, x1 - x0 + 1, y1 - y0 + 1);
    return;
  }
  for (int32_t y = y0; y <= y1; ++y, target_row += target_pitch, source_row += source_pitch) {
    const CSpan& span = m_rowSpans[static_cast<size_t>(y - r.top)];
    // The span is in prepared-image columns and its last is exclusive. Example: left 50, span {3,
    // 20} and x0 50 give first 53 and last 69, so 17 pixels are blended from offset 3.
    const int32_t first = std::max(x0, r.left + span.first), last = std::min(x1, r.left + span.last - 1);
    if (last < first) continue;
    BlendRow(params, target_row + int64_t{first - x0} * 4, source_row + int64_t{first - x0} * 4, last - first + 1);
  }
}

}  // namespace velmora
