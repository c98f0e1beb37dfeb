/*
 * Decides whether a game-screen point lands on a picture layer's pixels. The point is mapped into
 * layer pixels, checked against the layer's size and then the image, and optionally compared with
 * the pixel's alpha.
 */
#include "layers/layer_hit_test.h"

#include <cmath>

namespace velmora {

int32_t PixelAlphaForHit(const ISurface& image, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= image.GetWidth() || y >= image.GetHeight()) return 0;
  switch (image.GetFormat()) {
    case kFormatOpaque:
      return 255;
    case kFormatAlpha: {
      const int64_t pixel = image.GetPixel(x, y);
      // This takes bits 24 to 31 of the pixel; a negative pixel reads as 0.
      return pixel < 0 ? 0 : static_cast<int32_t>((static_cast<uint64_t>(pixel) >> 24) & 0xFF);
    }
    default:
      return 0;
  }
}

bool HitTestPicture(const CHitTestTarget& target, TPointF point) {
  const TPointF p = target.inverse.Apply(point);
  // NaN fails every comparison below and is refused with them.
  if (!(p.x >= 0 && p.y >= 0 && p.x < target.width && p.y < target.height)) return false;
  if (target.image == nullptr) return false;
  // Truncation picks the image pixel: p (3.7, 2.2) with clip origin (10, 5) reads pixel (13, 7).
  const double ix = std::trunc(static_cast<double>(target.clip_left) + p.x);
  const double iy = std::trunc(static_cast<double>(target.clip_top) + p.y);
  if (!(ix >= 0 && iy >= 0 && ix < target.image->GetWidth() && iy < target.image->GetHeight())) {
    return false;
  }
  if (target.threshold == 0) return true;
  return PixelAlphaForHit(*target.image, static_cast<int32_t>(ix), static_cast<int32_t>(iy)) >=
         target.threshold;
}

}  // namespace velmora
