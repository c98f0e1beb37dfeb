#pragma once
// The hit test of a picture layer: whether a point of the game screen falls
// on the layer's drawn pixels. The point goes through the inverse of the
// layer's world matrix, so rotated, scaled and mirrored layers answer where
// they are drawn; a threshold on the image's alpha lets the transparent
// parts of a button let the pointer through.

#include <cstdint>

#include "layers/surface.h"
#include "layers/geometry.h"
#include "layers/matrix_2d.h"

namespace velmora {

struct CHitTestTarget {
  // The inverse of the layer's world matrix (game screen -> layer pixels).
  CMatrix2D inverse;
  // The layer's size (GetWidth, GetHeight).
  float width = 0;
  float height = 0;
  // Where the drawn part starts in the image (the clip's origin, or 0, 0).
  float clip_left = 0;
  float clip_top = 0;
  const ISurface* image = nullptr;
  // Least alpha (0-255) of a hit; 0: every pixel inside the layer hits.
  int32_t threshold = 0;
};

// Whether `point` (game coordinates, normally the centre of the window pixel
// under the pointer) hits the target. Never reads outside the image.
bool HitTestPicture(const CHitTestTarget& target, TPointF point);

// The alpha the threshold is compared with: the top byte of a format-2
// pixel, 255 for format 1, 0 for one-channel images; 0 outside the image.
int32_t PixelAlphaForHit(const ISurface& image, int32_t x, int32_t y);

}  // namespace velmora
