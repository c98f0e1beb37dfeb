/*
 * Draws the game picture into the window's own pixel buffer without a GPU renderer. Present takes
 * one of two paths. When the fit is one-to-one and nothing about the layout has changed since the
 * last whole draw, CopyChanges copies and sends only the rows that differ. Otherwise DrawWhole
 * clears the window, places the picture by the fit and lets DrawBars paint the bars. Attach,
 * SetSidePicture and Invalidate set m_whole, which forces the next present to draw everything.
 * ReadBack returns what the window now holds.
 */
#include "platform/sdl/sdl_surface_presenter.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace velmora {

namespace {

// Deleter for SurfaceHandle, so borrowed surfaces are freed on every return path.
struct CSurfaceFree {
  void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfaceHandle = std::unique_ptr<SDL_Surface, CSurfaceFree>;

// Our 0xAARRGGBB words can be copied into the target as they are.
bool SameLayout(const SDL_PixelFormat* format) {
  // The alpha mask is not checked, since the picture's alpha is ignored when drawing.
  return format->BytesPerPixel == 4 && format->Rmask == 0x00FF0000u &&
         format->Gmask == 0x0000FF00u && format->Bmask == 0x000000FFu;
}

// Borrows `pixels` as a surface the target can take without conversion where
// the layouts match.
SurfaceHandle Borrow(const uint32_t* pixels, int32_t width, int32_t height,
                     const SDL_Surface* target) {
  // Taking the target's exact format when the layout matches lets SDL blit with a plain copy;
  // otherwise SDL converts from ARGB8888.
  const Uint32 format =
      SameLayout(target->format) ? target->format->format
                                 : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
  // The surface points at `pixels` and does not copy them, so they must outlive the handle. The
  // pitch of width * 4 needs tightly packed rows.
  SurfaceHandle surface(SDL_CreateRGBSurfaceWithFormatFrom(
      const_cast<uint32_t*>(pixels), width, height, 32, width * 4, format));
  // The picture replaces what is under it; its alpha means nothing here.
  if (surface) SDL_SetSurfaceBlendMode(surface.get(), SDL_BLENDMODE_NONE);
  return surface;
}

// For example, 2.0 counts as whole and 1.5 does not.
bool IsWhole(float value) { return value == std::floor(value); }

}  // namespace

// Forgetting the last target makes the first present after attaching a whole draw.
bool CSdlSurfacePresenter::Attach(SDL_Window* window) {
  m_window = window;
  m_whole = true;
  m_lastTarget = nullptr;
  return m_window && SDL_GetWindowSurface(m_window) != nullptr;
}

// Returns the size in pixels rather than points, the units the fit is computed in.
bool CSdlSurfacePresenter::GetSize(int32_t& width, int32_t& height) const {
  if (!m_window) return false;
  int w = 0, h = 0;
  SDL_GetWindowSizeInPixels(m_window, &w, &h);
  width = w;
  height = h;
  return true;
}

// The bars' contents change, so the next present redraws everything.
void CSdlSurfacePresenter::SetSidePicture(const std::vector<uint32_t>& pixels, int32_t width,
                                          int32_t height) {
  m_sidePixels = pixels;
  m_sideWidth = width;
  m_sideHeight = height;
  m_whole = true;
}

void CSdlSurfacePresenter::Present(const CFrameView& frame, const CScreenFit& fit) {
  SDL_Surface* target = m_window ? SDL_GetWindowSurface(m_window) : nullptr;
  if (!target) return;
  // A copy lands pixel for pixel only with a scale of exactly 1 and whole-number offsets.
  const bool oneToOne = fit.scale == 1.0f && IsWhole(fit.side_x) && IsWhole(fit.side_y);
  // Every layout value recorded at the last whole draw must still match, and no invalidation may
  // be pending.
  const bool sameLayout = !m_whole && target == m_lastTarget && target->w == m_lastTargetWidth &&
                          target->h == m_lastTargetHeight && frame.width == m_lastFrameWidth &&
                          frame.height == m_lastFrameHeight && fit == m_lastFit;
  // If CopyChanges fails (the surface cannot be locked), the code falls through to a whole draw.
  if (!frame.empty() && oneToOne && sameLayout && SameLayout(target->format)) {
    if (CopyChanges(target, frame, static_cast<int32_t>(fit.side_x),
                    static_cast<int32_t>(fit.side_y))) {
      return;
    }
  }
  // After a whole draw, the layout is recorded so the next present can take the fast path.
  DrawWhole(target, frame, fit);
  SDL_UpdateWindowSurface(m_window);
  m_lastUpdate = {0, 0, target->w, target->h};
  m_whole = false;
  m_lastTarget = target;
  m_lastTargetWidth = target->w;
  m_lastTargetHeight = target->h;
  m_lastFrameWidth = frame.width;
  m_lastFrameHeight = frame.height;
  m_lastFit = fit;
}

bool CSdlSurfacePresenter::CopyChanges(SDL_Surface* target, const CFrameView& frame, int32_t left,
                                       int32_t top) {
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  // The part of the picture inside the window.
  const int32_t x0 = std::max(0, -left), x1 = std::min(frame.width, target->w - left);
  const int32_t y0 = std::max(0, -top), y1 = std::min(frame.height, target->h - top);
  // The bounds start inverted, so a frame with no changed row leaves maxY < minY.
  int32_t minX = x1, maxX = x0 - 1, minY = y1, maxY = y0 - 1;
  for (int32_t y = y0; y < y1; ++y) {
    const uint32_t* from = frame.pixels + static_cast<size_t>(y) * frame.width;
    auto* to = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(target->pixels) +
                                           static_cast<size_t>(y + top) * target->pitch) +
               left;
    // A row that matches over its whole visible part is skipped without being scanned pixel by
    // pixel.
    if (std::memcmp(from + x0, to + x0, static_cast<size_t>(x1 - x0) * 4) == 0) continue;
    // The memcmp above found a difference inside [x0, x1), so both trimming loops stop within the
    // row.
    int32_t first = x0, last = x1 - 1;
    while (from[first] == to[first]) ++first;
    while (from[last] == to[last]) --last;
    std::memcpy(to + first, from + first, static_cast<size_t>(last - first + 1) * 4);
    minX = std::min(minX, first);
    maxX = std::max(maxX, last);
    minY = std::min(minY, y);
    // Rows are visited in ascending order, so the last changed row is the largest.
    maxY = y;
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  m_lastUpdate = {};
  // Nothing changed: nothing is sent, and the last update stays empty.
  if (maxY < minY) return true;
  // The bounding box of all changed spans, in window coordinates; for example, spans 5 to 9 on row
  // 2 and 3 to 4 on row 7, with left = top = 0, give {3, 2, 7, 6}.
  const SDL_Rect changed{left + minX, top + minY, maxX - minX + 1, maxY - minY + 1};
  SDL_UpdateWindowSurfaceRects(m_window, &changed, 1);
  m_lastUpdate = {changed.x, changed.y, changed.w, changed.h};
  return true;
}

void CSdlSurfacePresenter::DrawWhole(SDL_Surface* target, const CFrameView& frame,
                                     const CScreenFit& fit) {
  // Clearing first leaves black wherever the picture does not reach.
  SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
  if (!frame.empty()) {
    SurfaceHandle picture = Borrow(frame.pixels, frame.width, frame.height, target);
    if (picture) {
      // For example, a width of 640 at scale 1.5 gives a placed width of 960.
      SDL_Rect place{static_cast<int>(std::lround(fit.side_x)),
                     static_cast<int>(std::lround(fit.side_y)),
                     static_cast<int>(std::lround(frame.width * fit.scale)),
                     static_cast<int>(std::lround(frame.height * fit.scale))};
      const SDL_Rect bounds{0, 0, target->w, target->h};
      SDL_Rect shown{};
      if (fit.scale == 1.0f) {
        SDL_BlitSurface(picture.get(), nullptr, target, &place);
      } else if (IsWhole(fit.scale) || !SameLayout(target->format)) {
        // Whole-pixel scales stay sharp (the blitter clips for itself).
        SDL_BlitScaled(picture.get(), nullptr, target, &place);
      } else if (SDL_IntersectRect(&place, &bounds, &shown)) {
        // Any other scale is filtered; the stretcher does not clip, so the
        // visible part of the picture is worked out here.
        SDL_Rect source{0, 0, frame.width, frame.height};
        // The two rects differ only when the picture reaches past the window; the visible part is
        // then mapped back into picture pixels.
        if (!SDL_RectEquals(&shown, &place)) {
          const float inverse = 1.0f / fit.scale;
          // For example, with side_x = -100 and scale 1.5, a shown.x of 0 maps to source.x = 66.
          source.x = std::clamp(static_cast<int>((shown.x - fit.side_x) * inverse), 0,
                                frame.width - 1);
          source.y = std::clamp(static_cast<int>((shown.y - fit.side_y) * inverse), 0,
                                frame.height - 1);
          source.w = std::clamp(static_cast<int>(std::lround(shown.w * inverse)), 1,
                                frame.width - source.x);
          source.h = std::clamp(static_cast<int>(std::lround(shown.h * inverse)), 1,
                                frame.height - source.y);
        }
        // Only reached when the layouts match, so the borrowed surface has the target's format,
        // which the stretcher requires.
        SDL_SoftStretchLinear(picture.get(), &source, target, &shown);
      }
    }
  }
  // Bars are drawn after the picture, so they cover any edge pixels that rounding let through.
  DrawBars(target, fit);
}

void CSdlSurfacePresenter::DrawBars(SDL_Surface* target, const CScreenFit& fit) {
  // An empty fit or zero-sized bars leave the picture untouched.
  if (fit.bars == CScreenFit::EBars::kNone || fit.bar_size <= 0) return;
  SDL_Rect bars[2];
  if (fit.bars == CScreenFit::EBars::kTopBottom) {
    bars[0] = {0, 0, target->w, fit.bar_size};
    bars[1] = {0, target->h - fit.bar_size, target->w, fit.bar_size};
  } else {
    bars[0] = {0, 0, fit.bar_size, target->h};
    bars[1] = {target->w - fit.bar_size, 0, fit.bar_size, target->h};
  }
  // Black remains visible only when there is no side picture or it cannot be borrowed.
  SDL_FillRects(target, bars, 2, SDL_MapRGB(target->format, 0, 0, 0));
  if (m_sidePixels.empty()) return;
  SurfaceHandle side = Borrow(m_sidePixels.data(), m_sideWidth, m_sideHeight, target);
  if (!side) return;
  // Both bars show the picture repeated from their own top-left corner.
  for (const SDL_Rect& bar : bars) {
    // Clipping to the bar cuts off the last tile in each row and column at the bar's edge.
    SDL_SetClipRect(target, &bar);
    for (int32_t y = bar.y; y < bar.y + bar.h; y += m_sideHeight) {
      for (int32_t x = bar.x; x < bar.x + bar.w; x += m_sideWidth) {
        SDL_Rect tile{x, y, m_sideWidth, m_sideHeight};
        SDL_BlitSurface(side.get(), nullptr, target, &tile);
      }
    }
  }
  // Resets the clip so later drawing into the target is not confined to the bar.
  SDL_SetClipRect(target, nullptr);
}

bool CSdlSurfacePresenter::ReadBack(std::vector<uint32_t>& pixels, int32_t& width,
                                    int32_t& height) const {
  // Requires at least one whole present since Attach; before that, it reports failure.
  SDL_Surface* target = m_window && m_lastTarget ? SDL_GetWindowSurface(m_window) : nullptr;
  if (!target || target->w <= 0 || target->h <= 0) return false;
  pixels.assign(static_cast<size_t>(target->w) * target->h, 0);
  // Converts from the surface's own format and pitch into tightly packed ARGB8888.
  if (SDL_ConvertPixels(target->w, target->h, target->format->format, target->pixels,
                        target->pitch, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                        target->w * 4) != 0) {
    return false;
  }
  // The window's own buffer may carry no alpha.
  if (!target->format->Amask) {
    // Formats without alpha read back as 0, so every pixel is forced opaque.
    for (uint32_t& pixel : pixels) pixel |= 0xFF000000u;
  }
  width = target->w;
  height = target->h;
  return true;
}

}  // namespace velmora
