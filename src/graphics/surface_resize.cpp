/*
 * Tiles a picture over a surface by copying whole row bytes. It also scales a rectangle of a
 * 4-byte surface into a target by bilinear sampling, recursing through halved copies until no step
 * reduces by more than half.
 */
#include "graphics/surface_resize.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace velmora {

void TileSurface(ISurface& target, const ISurface& source) {
  const int32_t source_height = source.GetHeight();
  const int64_t source_bytes = int64_t{source.GetBytesPerPixel()} * source.GetWidth();
  const int64_t target_bytes = int64_t{target.GetBytesPerPixel()} * target.GetWidth();
  // A source without rows or row bytes leaves the target untouched.
  if (source_height < 1 || source_bytes < 1 || source.GetRow(0) == nullptr) return;
  for (int32_t y = 0; y < target.GetHeight(); ++y) {
    uint8_t* out = target.GetRow(y);
    const uint8_t* in = source.GetRow(y % source_height);
    if (out == nullptr || in == nullptr) return;
    // Each target row is filled with copies of the source row, the last copy cut short: a 10-byte
    // target row over a 4-byte source row copies 4, 4, then 2 bytes.
    for (int64_t done = 0; done < target_bytes; done += source_bytes) {
      std::memcpy(out + done, in, static_cast<size_t>(std::min(source_bytes, target_bytes - done)));
    }
  }
}

namespace {

// f is a weight in 256ths: Lerp(0, 200, 128) is 0 + ((200 * 128) >> 8) = 100.
inline int Lerp(int a, int b, int f) { return a + (((b - a) * f) >> 8); }

// One bilinear step (a reduction to no less than half).
void ResampleStep(ISurface& target, int32_t tw, int32_t th, const ISurface& source,
                  const CSourceRect& rect) {
  const int32_t source_width = source.GetWidth(), source_height = source.GetHeight();
  // Source distance per target pixel in fixed point; taking 200 source pixels to 100 gives a step
  // of 131070.
  const int64_t step_x = static_cast<int64_t>(double{rect.width} * 65535.0 / tw);
  const int64_t step_y = static_cast<int64_t>(double{rect.height} * 65535.0 / th);
  const int64_t x0 = static_cast<int64_t>(double{rect.x} * 65535.0);
  const int64_t y0 = static_cast<int64_t>(double{rect.y} * 65535.0);
  for (int32_t j = 0; j < th; ++j) {
    const int64_t y = y0 + j * step_y;
    // A rectangle reaching past the source reads its last row and column.
    const int32_t row0 = static_cast<int32_t>(std::clamp<int64_t>(y >> 16, 0, source_height - 1));
    // The next row stops at the last one, so the bottom edge blends a row with itself.
    const int32_t row1 = std::min(row0 + 1, source_height - 1);
    // The fraction between the two rows, in 256ths, comes from bits 8 to 15 of the position.
    const int fy = static_cast<int>((y >> 8) & 255);
    const uint8_t* top = source.GetRow(row0);
    const uint8_t* bottom = source.GetRow(row1);
    uint8_t* out = target.GetRow(j);
    if (top == nullptr || bottom == nullptr || out == nullptr) return;
    for (int32_t i = 0; i < tw; ++i, out += 4) {
      const int64_t x = x0 + i * step_x;
      const int32_t col0 = static_cast<int32_t>(std::clamp<int64_t>(x >> 16, 0, source_width - 1));
      const int32_t col1 = std::min(col0 + 1, source_width - 1);
      const int fx = static_cast<int>((x >> 8) & 255);
      // Pixels are 4 bytes, and all four channels, alpha included, are interpolated alike.
      const uint8_t* p00 = top + col0 * 4;
      const uint8_t* p10 = top + col1 * 4;
      const uint8_t* p01 = bottom + col0 * 4;
      const uint8_t* p11 = bottom + col1 * 4;
      for (int c = 0; c < 4; ++c) {
        out[c] = static_cast<uint8_t>(
            Lerp(Lerp(p00[c], p10[c], fx), Lerp(p01[c], p11[c], fx), fy));
      }
    }
  }
}

}  // namespace

void ResizeSurface(ISurface& target, int32_t tw, int32_t th, const ISurface& source,
                   const CSourceRect& rect) {
  if (!(rect.width > 0) || !(rect.height > 0) || tw < 1 || th < 1) return;
  if (source.GetBytesPerPixel() != 4 || target.GetBytesPerPixel() != 4 || source.GetWidth() < 1 ||
      source.GetHeight() < 1 || target.GetWidth() < tw || target.GetHeight() < th) {
    return;
  }
  // A reduction below half splits off here. For 400 wide down to 150 the ratio is 0.375, so the
  // rectangle first goes to a 200-wide half surface, and that surface is scaled to 150 (ratio
  // 0.75).
  if (tw / double{rect.width} < 0.5 || th / double{rect.height} < 0.5) {
    // Halve first, so that no step reduces by more than a factor of two.
    const auto half_width = static_cast<int32_t>(std::ceil(double{rect.width} * 0.5));
    const auto half_height = static_cast<int32_t>(std::ceil(double{rect.height} * 0.5));
    CSurface half;
    // A nonzero answer from Create leaves the target as it was.
    if (half.Create(half_width, half_height, source.GetFormat(), 0)) return;
    // This call halves again when the half is still more than twice the target.
    ResizeSurface(half, half_width, half_height, source, rect);
    ResizeSurface(target, tw, th, half,
                  {0, 0, static_cast<float>(half_width), static_cast<float>(half_height)});
    return;
  }
  ResampleStep(target, tw, th, source, rect);
}

}  // namespace velmora
