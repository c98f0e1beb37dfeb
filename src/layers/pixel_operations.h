#pragma once
// Pixel operations scripts run on a layer's image (lyedit): negative, grey,
// sepia, add and multiply a colour, and pasting another image. They work on
// 32-bit B, G, R, A pixels; one-byte grey images are left unchanged.

#include <cstdint>
#include <string_view>

#include "layers/surface.h"

namespace velmora {

// A surface's pixels while they are worked on: rows `pitch` bytes apart,
// one byte per pixel in format 0, else four (B, G, R, A).
struct CPixelView {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int64_t pitch = 0;
  int32_t format = kFormatAlpha;
};

// Locks the surface and describes its pixels; false when it has none (the
// image cannot be written or read).
bool LockPixelView(ISurface& surface, CPixelView& view);

enum class EPixelOperation { kNone, kNegative, kGray, kSepia, kAdd, kMultiply, kBlend };

EPixelOperation ParsePixelOperation(std::string_view mode);

// Runs a per-pixel operation (every mode except blend) on `target`; `color`
// is the 0xAARRGGBB of add and multiply.
void ApplyPixelOperation(EPixelOperation operation, uint32_t color, CPixelView& target);

// Pastes `image` onto `target` with its top-left corner at (left, top),
// clipped to the target, by the two formats.
void BlendPixels(const CPixelView& image, int32_t left, int32_t top, CPixelView& target);

}  // namespace velmora
