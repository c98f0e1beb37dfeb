/*
 * Parses pixel operation names and applies them in place to 4-byte-per-pixel views that
 * LockPixelView fills from a locked surface. ApplyPixelOperation changes each pixel of one view
 * from its own value and an optional 32-bit color, whose low byte goes with byte 0 of each pixel
 * and whose high byte with byte 3. BlendPixels draws one view over another at an offset, choosing
 * one of four rules from whether each side has an alpha format. Both give up silently on a grey or
 * empty view, or on a view whose pitch is shorter than its width × 4.
 */
#include "layers/pixel_operations.h"

#include <algorithm>

namespace velmora {

EPixelOperation ParsePixelOperation(std::string_view mode) {
  if (mode == "negative") return EPixelOperation::kNegative;
  if (mode == "gray") return EPixelOperation::kGray;
  if (mode == "sepia") return EPixelOperation::kSepia;
  if (mode == "add") return EPixelOperation::kAdd;
  if (mode == "multiply") return EPixelOperation::kMultiply;
  if (mode == "blend") return EPixelOperation::kBlend;
  // Any unknown name parses as kNone.
  return EPixelOperation::kNone;
}

bool LockPixelView(ISurface& surface, CPixelView& view) {
  surface.Lock();
  uint8_t* first = surface.GetRow(0);
  if (first == nullptr || surface.GetWidth() <= 0) return false;
  view.pixels = first;
  view.width = surface.GetWidth();
  view.height = surface.GetHeight();
  view.format = surface.GetFormat();
  // With two or more rows the pitch is measured as the distance between rows 0 and 1; a single row
  // uses the surface's reported pitch.
  view.pitch = view.height > 1 ? surface.GetRow(1) - first : surface.GetPitch();
  return true;
}

namespace {

bool IsColorView(const CPixelView& view) {
  return view.pixels != nullptr && view.format != kFormatGrey && view.width > 0 &&
         view.height > 0 && view.pitch >= view.width * 4;
}

// A weighted sum of bytes 2, 1 and 0 of one pixel, used by the gray and sepia operations.
double Luma(const uint8_t* p) { return 0.298912 * p[2] + 0.586611 * p[1] + 0.114478 * p[0]; }

}  // namespace

void ApplyPixelOperation(EPixelOperation operation, uint32_t color, CPixelView& target) {
  if (!IsColorView(target)) return;
  const uint8_t cb = color & 0xFF;
  const uint8_t cg = (color >> 8) & 0xFF;
  const uint8_t cr = (color >> 16) & 0xFF;
  const uint8_t ca = (color >> 24) & 0xFF;
  for (int32_t y = 0; y < target.height; ++y) {
    uint8_t* p = target.pixels + y * target.pitch;
    for (int32_t x = 0; x < target.width; ++x, p += 4) {
      switch (operation) {
        case EPixelOperation::kNegative:
          p[0] = static_cast<uint8_t>(255 - p[0]);
          p[1] = static_cast<uint8_t>(255 - p[1]);
          p[2] = static_cast<uint8_t>(255 - p[2]);
          break;
        case EPixelOperation::kGray: {
          // The weighted sum is truncated to an integer and written to all three colour bytes;
          // byte 3 is left.
          const auto g = static_cast<uint8_t>(static_cast<int>(Luma(p)));
          p[0] = p[1] = p[2] = g;
          break;
        }
        case EPixelOperation::kSepia: {
          const double luma = Luma(p);
          // Each colour byte gets the sum scaled by its own factor over 256, e.g. a sum of 200
          // gives 200 × 240 / 256 = 187 in byte 2.
          p[2] = static_cast<uint8_t>(static_cast<int>(luma * 240) / 256);
          p[1] = static_cast<uint8_t>(static_cast<int>(luma * 200) / 256);
          p[0] = static_cast<uint8_t>(static_cast<int>(luma * 145) / 256);
          break;
        }
        case EPixelOperation::kAdd:
          p[0] = static_cast<uint8_t>(std::min(255, p[0] + cb));
          p[1] = static_cast<uint8_t>(std::min(255, p[1] + cg));
          p[2] = static_cast<uint8_t>(std::min(255, p[2] + cr));
          // Add also brightens byte 3, unlike the other operations; each byte saturates at 255.
          p[3] = static_cast<uint8_t>(std::min(255, p[3] + ca));
          break;
        case EPixelOperation::kMultiply:
          // Dividing by 256 means even a color byte of 255 darkens slightly, e.g. 200 × 255 / 256
          // = 199.
          p[0] = static_cast<uint8_t>(p[0] * cb / 256);
          p[1] = static_cast<uint8_t>(p[1] * cg / 256);
          p[2] = static_cast<uint8_t>(p[2] * cr / 256);
          break;
        case EPixelOperation::kNone:
        case EPixelOperation::kBlend:
          // These two make no change here, and the return ends the whole loop at the first pixel.
          return;
      }
    }
  }
}

void BlendPixels(const CPixelView& image, int32_t left, int32_t top, CPixelView& target) {
  if (!IsColorView(image) || !IsColorView(target)) return;
  // The drawn rectangle is clipped to the target in 64 bits, so an image partly off any edge is
  // drawn only where it overlaps, and one wholly off draws nothing.
  const int64_t x0 = std::max<int64_t>(0, left);
  const int64_t y0 = std::max<int64_t>(0, top);
  const int64_t x1 = std::min<int64_t>(target.width, static_cast<int64_t>(left) + image.width);
  const int64_t y1 = std::min<int64_t>(target.height, static_cast<int64_t>(top) + image.height);
  const bool image_alpha = image.format == kFormatAlpha;
  const bool target_alpha = target.format == kFormatAlpha;
  for (int64_t y = y0; y < y1; ++y) {
    // The source pointer starts at the pixel that lands on the first clipped target column and
    // row.
    const uint8_t* s = image.pixels + (y - top) * image.pitch + (x0 - left) * 4;
    uint8_t* d = target.pixels + y * target.pitch + x0 * 4;
    for (int64_t x = x0; x < x1; ++x, s += 4, d += 4) {
      if (!image_alpha && !target_alpha) {
        std::copy(s, s + 4, d);
      } else if (image_alpha && !target_alpha) {
        const int a = s[3];
        if (a == 0) continue;
        // An opaque target takes a weighted step from its colour toward the source by the source
        // alpha over 256; alpha 0 is skipped.
        for (int i = 0; i < 3; ++i) d[i] = static_cast<uint8_t>(d[i] + ((a * (s[i] - d[i])) >> 8));
      } else if (!image_alpha) {
        std::copy(s, s + 3, d);
        // An opaque image over an alpha target copies the colour and makes the pixel fully opaque.
        d[3] = 255;
      } else {
        const double a = s[3];
        const double da = d[3];
        const double l = (255 - a) / 255;
        const double m = da * l + a;
        // The combined alpha m is the source alpha plus the target alpha times what the source
        // lets through, e.g. 128 over 255 gives about 255; a result under 0.5 leaves the pixel as
        // it was.
        if (m < 0.5) continue;
        for (int i = 0; i < 3; ++i) {
          d[i] = static_cast<uint8_t>((a / 255 * s[i] + da / 255 * l * d[i]) / (m / 255));
        }
        d[3] = static_cast<uint8_t>(m);
      }
    }
  }
}

}  // namespace velmora
