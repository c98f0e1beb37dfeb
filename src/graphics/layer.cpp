#include "graphics/layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/blend.h"
#include "graphics/resample.h"
#include "graphics/software_renderer.h"
#include "layers/layer_hit_test.h"

namespace velmora {

namespace {

constexpr int64_t kOne = 65536;

inline int64_t Fixed(float v) { return static_cast<int64_t>(std::llround(double{v} * kOne)); }

// One sample of `bpp` bytes at source (ix, iy) with fractions (fx, fy) in
// 0-255; bilinear unless `smooth` is off or the next row or column lies
// outside the region [0, w) x [0, h) (offset by ox, oy in the image).
inline void Sample(const ISurface& image, int32_t ox, int32_t oy, int32_t w, int32_t h,
                   int64_t ix, int64_t iy, int fx, int fy, bool smooth, int bpp, uint8_t* out) {
  const uint8_t* p00 = image.GetRow(static_cast<int32_t>(oy + iy)) + (ox + ix) * bpp;
  if (!smooth || ix + 1 >= w || iy + 1 >= h) {
    std::memcpy(out, p00, static_cast<size_t>(bpp));
    return;
  }
  const uint8_t* p01 = image.GetRow(static_cast<int32_t>(oy + iy + 1)) + (ox + ix) * bpp;
  const int w00 = (((256 - fy) * (255 - fx)) >> 8) + 1;
  const int w10 = (((256 - fy) * fx) >> 8) + 1;
  const int w01 = (((fy + 1) * (255 - fx)) >> 8) + 1;
  const int w11 = (((fy + 1) * fx) >> 8) + 1;
  for (int c = 0; c < bpp; ++c) {
    const int v = ((p00[c] * w00) >> 8) + ((p00[c + bpp] * w10) >> 8) + ((p01[c] * w01) >> 8) +
                  ((p01[c + bpp] * w11) >> 8);
    out[c] = static_cast<uint8_t>(std::min(v, 255));
  }
}

}  // namespace

CLayer::CLayer(CSoftwareRenderer* renderer) : m_renderer(renderer) { m_handlerEnabled.fill(true); }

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

float CLayer::GetWidth() const { return m_surface ? static_cast<float>(m_surface->GetWidth()) : 0; }
float CLayer::GetHeight() const {
  return m_surface ? static_cast<float>(m_surface->GetHeight()) : 0;
}
float CLayer::GetRight() const { return GetLeft() + GetWidth(); }
float CLayer::GetBottom() const { return GetTop() + GetHeight(); }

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
  AddDirty(GetLayerMode() == kLayerModeColorKey ? kDirtyPixels | kDirtyModeData : kDirtyPixels);
}

void CLayer::SetMask(SurfacePtr surface) {
  if (!surface) {
    if (m_mask) AddDirty(kDirtyPixels);
    m_mask.reset();
    return;
  }
  if (!m_surface || m_surface->GetFormat() == kFormatGrey || surface->GetFormat() != kFormatGrey ||
      surface->GetWidth() != m_surface->GetWidth() || surface->GetHeight() != m_surface->GetHeight()) {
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
  if (interaction == nullptr || !CLayerPointerState::Wants(*this)) return;
  // The render pass of this frame draws a dragged layer at its new place.
  if (m_pointerState.Step(*this, *interaction, IsHit())) KeepPending(kDirtyMatrix);
}

void CLayer::OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) {
  BuildRuleAlpha();
  if (!PrepareAndBlend(world_matrix, change_bits, !world_matrix.IsIdentityLinear(), &alpha)) Blend(alpha);
}

void CLayer::BuildRuleAlpha() {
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
  const double scale = v > 0 ? 256.0 / (2.0 * v) : 0;
  uint8_t table[256];
  for (int u = 0; u < 256; ++u) {
    if (p - v >= u) {
      table[u] = 255;
    } else if (u < p + v) {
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
  m_needsPrepare = true;
}

bool CLayer::HasClip() const {
  const TRectF clip = GetClip();
  return clip.width != 0 && clip.height != 0;
}

TRectI CLayer::SourceRegion() const {
  const int32_t w = m_surface->GetWidth();
  const int32_t h = m_surface->GetHeight();
  if (!HasClip()) return TRectI(0, 0, w, h);
  const TRectF clip = GetClip();
  const int32_t x0 = std::clamp(static_cast<int32_t>(clip.left), 0, w);
  const int32_t y0 = std::clamp(static_cast<int32_t>(clip.top), 0, h);
  const int32_t x1 = std::clamp(static_cast<int32_t>(clip.left + clip.width), 0, w);
  const int32_t y1 = std::clamp(static_cast<int32_t>(clip.top + clip.height), 0, h);
  return TRectI(x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0));
}

bool CLayer::PrepareAndBlend(const CMatrix2D& m, uint32_t change_bits, bool smooth, const float* alpha) {
  const bool changed_before = m_changedLastTime;
  m_changedLastTime = false;
  if (!m_surface || !(GetXScale() > 0) || !(GetYScale() > 0) || !GetVisible()) return false;
  const uint64_t generation = m_renderer->GetTargetGeneration();
  if (generation != m_targetGeneration) m_needsPrepare = true;
  const bool changed = m_needsPrepare || (change_bits & kDirtyPixels) != 0;
  // After a streamed frame there is no prepared image to draw again.
  if (!changed && !m_streamed) return false;
  m_changedLastTime = changed;
  m_streamed = false;
  m_needsPrepare = false;
  m_targetGeneration = generation;
  m_rowSpans.clear();
  const TRectI region = SourceRegion();
  if (region.width <= 0 || region.height <= 0 || m_surface->GetRow(0) == nullptr) {
    m_prepared.reset();
    return false;
  }
  // The box on the target. A layer that is only moved keeps the box of its
  // corner pixels. A scaled, turned or mirrored one takes every pixel whose
  // position maps into the region's whole area, w by h, as a textured quad
  // covers it: a picture scaled up keeps its last row and column (clamped
  // when sampled) instead of ending at the centres of its corner pixels.
  // Pixels of that box that map outside the region stay transparent.
  const bool moved_only = m.IsIdentityLinear();
  const float xs[2] = {0, static_cast<float>(moved_only ? region.width - 1 : region.width)};
  const float ys[2] = {0, static_cast<float>(moved_only ? region.height - 1 : region.height)};
  float min_x = 1e30f, min_y = 1e30f, max_x = -1e30f, max_y = -1e30f;
  for (float x : xs) {
    for (float y : ys) {
      const TPointF p = m.Apply(x, y);
      min_x = std::min(min_x, p.x), max_x = std::max(max_x, p.x);
      min_y = std::min(min_y, p.y), max_y = std::max(max_y, p.y);
    }
  }
  const auto to_int = [](float v) { return static_cast<int32_t>(std::clamp(v, -1e9f, 1e9f)); };
  // Pixels map back by their positions: along an axis that grows with the
  // picture the area is [min, max), along a mirrored one (min, max]. A
  // turned picture takes both ends; what maps outside stays transparent.
  const auto span = [&](float lo, float hi, float direction, int32_t& first, int32_t& last) {
    if (moved_only) {
      first = to_int(lo), last = to_int(hi);
    } else if (direction > 0) {
      first = to_int(std::ceil(lo)), last = to_int(std::ceil(hi)) - 1;
    } else if (direction < 0) {
      first = to_int(std::floor(lo)) + 1, last = to_int(std::floor(hi));
    } else {
      first = to_int(std::ceil(lo)), last = to_int(std::floor(hi));
    }
    last = std::max(first, last);
  };
  const bool axis_aligned = m.b == 0 && m.c == 0;
  int32_t left, top, right, bottom;
  span(min_x, max_x, axis_aligned ? m.a : 0, left, right);
  span(min_y, max_y, axis_aligned ? m.d : 0, top, bottom);
  m_screenRect = TRectI::FromCorners(left, top, right, bottom);
  const ISurface* mask = m_ruleAlpha ? m_ruleAlpha.get() : m_mask.get();
  const bool effects = GetNegative() || GetGrayscale() || (GetColorMultiply() & 0xFFFFFF) != 0xFFFFFF;
  const int32_t format = m_surface->GetFormat();
  if (m.IsIdentityLinear() && !HasClip() && mask == nullptr && !effects) {
    m_prepared = m_surface;
    return false;
  }
  const ISurface& target = m_renderer->GetTarget();
  const TRectI box = TRectI::FromCorners(
      std::max(m_screenRect.left, 0), std::max(m_screenRect.top, 0),
      std::min(m_screenRect.right, target.GetWidth() - 1),
      std::min(m_screenRect.bottom, target.GetHeight() - 1));
  if (box.width <= 0 || box.height <= 0) return false;  // wholly off the target
  // A turned or scaled opaque image gets an alpha channel, so that the
  // corners of its box outside the image stay transparent.
  const bool transformed = !m.IsIdentityLinear();
  const int32_t prepared_format =
      format == kFormatGrey ? (mask ? kFormatAlpha : kFormatGrey)
                            : (mask != nullptr || (transformed && format == kFormatOpaque) ? kFormatAlpha : format);
  const int bpp = m_surface->GetBytesPerPixel();
  const int64_t step_xx = Fixed(m_inverseMatrix.a), step_yx = Fixed(m_inverseMatrix.c);
  const int64_t step_xy = Fixed(m_inverseMatrix.b), step_yy = Fixed(m_inverseMatrix.d);
  const TPointF start = m_inverseMatrix.Apply(static_cast<float>(box.left), static_cast<float>(box.top));
  int64_t row_x = Fixed(start.x), row_y = Fixed(start.y);
  const bool rows4 = bpp == 4 && prepared_format != kFormatGrey && mask == nullptr;
  const uint32_t alpha_or = format == kFormatAlpha ? 0 : 0xFF000000u;
  // Blending along the way needs the pixels as they are made (no colour
  // effects afterwards) and a blend that leaves the pixels outside each
  // row's run alone.
  std::optional<CRowBlend> blend;
  if (rows4 && alpha != nullptr && !effects && !m_renderer->GetCopyMode() && target.GetFormat() != kFormatGrey &&
      GetLayerMode() != kLayerModeColorKey) {
    if (const std::optional<CBlendParams> params = MakeBlendParams(*alpha, prepared_format)) {
      ISurface& out = m_renderer->GetTarget();
      blend = CRowBlend{*params, out.GetRow(box.top) + int64_t{box.left} * 4, out.GetPitch()};
    }
  }
  // A layer that changes frame after frame (turning, zooming) is resampled
  // straight onto the target through a band of scratch rows: a prepared
  // image would be written and read once only. The first frame it holds
  // still makes the prepared image again.
  if (blend && changed && changed_before) {
    m_screenRect = box;
    PrepareRows4(nullptr, box.width, box.height, region, row_x, row_y, step_xx, step_yx, step_xy, step_yy,
                 smooth, alpha_or, &*blend);
    m_prepared.reset();
    m_streamed = true;
    return true;
  }
  // The last prepared image is drawn over when nobody else holds it and it
  // has the same size: a fresh block would cost its page faults every time.
  const bool reuse = m_preparedStore && m_preparedStore == m_prepared && m_preparedStore.use_count() == 2 &&
                     m_preparedStore->GetWidth() == box.width && m_preparedStore->GetHeight() == box.height &&
                     m_preparedStore->GetFormat() == prepared_format;
  std::shared_ptr<CSurface> prepared = m_preparedStore;
  if (!reuse) {
    prepared = std::make_shared<CSurface>();
    if (prepared->Create(box.width, box.height, prepared_format, kSurfaceWritesEveryPixel)) {
      m_prepared.reset();
      m_preparedStore.reset();
      return false;
    }
  }
  m_screenRect = box;
  const int out_bpp = prepared->GetBytesPerPixel();
  if (rows4) {
    PrepareRows4(prepared.get(), box.width, box.height, region, row_x, row_y, step_xx, step_yx, step_xy,
                 step_yy, smooth, alpha_or, blend ? &*blend : nullptr);
  }
  for (int32_t y = 0; m_rowSpans.empty() && y < box.height; ++y, row_x += step_xy, row_y += step_yy) {
    uint8_t* out = prepared->GetRow(y);
    int64_t sx = row_x, sy = row_y;
    for (int32_t x = 0; x < box.width; ++x, sx += step_xx, sy += step_yx, out += out_bpp) {
      const int64_t ix = sx >> 16, iy = sy >> 16;
      if (ix < 0 || iy < 0 || ix >= region.width || iy >= region.height) {
        std::memset(out, 0, static_cast<size_t>(out_bpp));
        continue;
      }
      const int fx = static_cast<int>((sx >> 8) & 0xFF), fy = static_cast<int>((sy >> 8) & 0xFF);
      uint8_t pixel[4] = {0, 0, 0, 255};
      Sample(*m_surface, region.left, region.top, region.width, region.height, ix, iy, fx, fy, smooth,
             bpp, pixel);
      if (bpp == 1 && out_bpp == 4) pixel[1] = pixel[2] = pixel[0];
      if (format != kFormatAlpha) pixel[3] = 255;  // the fourth byte of an opaque image is no alpha
      if (mask != nullptr) {
        uint8_t m8 = 0;
        Sample(*mask, region.left, region.top, region.width, region.height, ix, iy, fx, fy, smooth, 1, &m8);
        pixel[3] = static_cast<uint8_t>((pixel[3] * (m8 + 1)) >> 8);
      }
      std::memcpy(out, pixel, static_cast<size_t>(out_bpp));
    }
  }
  if (effects && out_bpp == 4) {
    for (int32_t y = 0; y < box.height; ++y) {
      ApplyColorEffects(prepared->GetRow(y), box.width, GetNegative(), GetGrayscale(), GetColorMultiply());
    }
  }
  m_prepared = prepared;
  m_preparedStore = std::move(prepared);
  return blend.has_value();
}

void CLayer::PrepareRows4(CSurface* prepared, int32_t width, int32_t height, const TRectI& region,
                          int64_t row_x, int64_t row_y, int64_t step_xx, int64_t step_yx, int64_t step_xy,
                          int64_t step_yy, bool smooth, uint32_t alpha_or, const CRowBlend* blend) {
  // Each output row meets the source region in one run of pixels (the
  // region is convex and the row a straight line), and the pixels whose
  // right and lower neighbours exist in a run inside it: both are solved
  // exactly from the 16.16 positions, so nothing is tested per pixel.
  const int64_t one = int64_t{1} << 16;
  const int64_t limit_x = int64_t{region.width} << 16, limit_y = int64_t{region.height} << 16;
  CResampleRow sampler;
  sampler.pixels = m_surface->GetRow(region.top) + int64_t{region.left} * 4;
  sampler.pitch = m_surface->GetPitch();
  sampler.step_x = step_xx;
  sampler.step_y = step_yx;
  sampler.alpha_or = alpha_or;
  const uint8_t alpha_byte = static_cast<uint8_t>(alpha_or >> 24);
  m_rowSpans.resize(static_cast<size_t>(height));
  // The work goes in bands of rows, each finished (and blended, when asked)
  // before the next. Without a prepared image a band lives in a scratch
  // block that the next band reuses.
  constexpr int32_t kBand = 32;
  const int64_t row_bytes = int64_t{width} * 4;
  if (prepared == nullptr) m_bandScratch.resize(static_cast<size_t>(row_bytes * kBand));
  auto out_row = [&](int32_t y) {
    return prepared != nullptr ? prepared->GetRow(y) : m_bandScratch.data() + (y % kBand) * row_bytes;
  };
  CSpan inner_spans[kBand];
  for (int32_t band = 0; band < height; band += kBand) {
    const int32_t band_end = std::min(height, band + kBand);
    const int64_t band_x = row_x, band_y = row_y;
    for (int32_t y = band; y < band_end; ++y, row_x += step_xy, row_y += step_yy) {
      uint8_t* out = out_row(y);
      const CSpan inside = Intersect(SolveSpan(row_x, step_xx, 0, limit_x, width),
                                     SolveSpan(row_y, step_yx, 0, limit_y, width));
      CSpan inner;
      if (smooth && !inside.empty()) {
        inner = Intersect(inside, Intersect(SolveSpan(row_x, step_xx, 0, limit_x - one, width),
                                            SolveSpan(row_y, step_yx, 0, limit_y - one, width)));
      }
      if (inner.empty()) inner = {inside.last, inside.last};
      m_rowSpans[static_cast<size_t>(y)] = inside;
      inner_spans[y - band] = inner;
      // The last row and column are copied, not interpolated.
      auto copy = [&](int32_t first, int32_t last) {
        int64_t sx = row_x + step_xx * first, sy = row_y + step_yx * first;
        for (int32_t x = first; x < last; ++x, sx += step_xx, sy += step_yx) {
          std::memcpy(out + int64_t{x} * 4, sampler.pixels + (sy >> 16) * sampler.pitch + (sx >> 16) * 4, 4);
          out[int64_t{x} * 4 + 3] |= alpha_byte;
        }
      };
      copy(inside.first, inner.first);
      copy(inner.last, inside.last);
      // Outside the run a prepared image is transparent; the scratch band is
      // only ever read inside it.
      if (prepared != nullptr) {
        std::memset(out, 0, static_cast<size_t>(inside.first) * 4);
        std::memset(out + int64_t{inside.last} * 4, 0, static_cast<size_t>(width - inside.last) * 4);
      }
    }
    // The interpolated runs go in tiles of a few cache lines across: within
    // a tile the source positions move along a narrow band, which stays in
    // the first-level cache, where whole rows of a turned image would not.
    constexpr int32_t kColumn = 64;
    for (int32_t column = 0; column < width; column += kColumn) {
      int64_t x = band_x, y_pos = band_y;
      for (int32_t y = band; y < band_end; ++y, x += step_xy, y_pos += step_yy) {
        const CSpan& inner = inner_spans[y - band];
        const int32_t first = std::max(inner.first, column), last = std::min(inner.last, column + kColumn);
        if (first >= last) continue;
        sampler.x = x + step_xx * first;
        sampler.y = y_pos + step_yx * first;
        BilinearRow(sampler, out_row(y) + int64_t{first} * 4, last - first);
      }
    }
    // The finished band is blended while it is still in the cache.
    if (blend == nullptr) continue;
    for (int32_t y = band; y < band_end; ++y) {
      const CSpan& inside = m_rowSpans[static_cast<size_t>(y)];
      if (inside.empty()) continue;
      BlendRow(blend->params, blend->target + y * blend->pitch + int64_t{inside.first} * 4,
               out_row(y) + int64_t{inside.first} * 4, inside.last - inside.first);
    }
  }
}

std::optional<CBlendParams> CLayer::MakeBlendParams(float alpha, int32_t source_format) const {
  CBlendParams params;
  params.alpha = static_cast<int32_t>(std::floor(alpha * 255.0f + 0.5f));
  if (params.alpha <= 0) return std::nullopt;
  params.alpha = std::min(params.alpha, 255);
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
  const int32_t x1 = std::min({r.right, target.GetWidth() - 1, r.left + m_prepared->GetWidth() - 1});
  const int32_t y1 = std::min({r.bottom, target.GetHeight() - 1, r.top + m_prepared->GetHeight() - 1});
  if (x1 < x0 || y1 < y0 || target.GetFormat() == kFormatGrey) return;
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
    const int32_t first = std::max(x0, r.left + span.first), last = std::min(x1, r.left + span.last - 1);
    if (last < first) continue;
    BlendRow(params, target_row + int64_t{first - x0} * 4, source_row + int64_t{first - x0} * 4, last - first + 1);
  }
}

}  // namespace velmora
