#pragma once
// Row kernels of the software renderer: blending a prepared image onto a
// render target in each layer mode, and the colour effects. The scalar
// functions are the reference; the SSE2 and AVX2 versions (chosen at run
// time) give identical bytes.

#include <cstdint>

namespace velmora {

struct CBlendParams {
  // Format of the render target: 1 (opaque) or 2 (with alpha).
  int32_t target_format = 1;
  // Layer mode 0-4.
  int32_t mode = 0;
  // Source kind: 0 grey (draws nothing), 1 opaque, 2 with alpha.
  int32_t source_kind = 2;
  // Layer opacity 0-255.
  int32_t alpha = 255;
  // RGB skipped in mode 3.
  uint32_t color_key = 0;
};

// Blends `count` pixels of `source` (4 bytes each) onto `target`.
void BlendRow(const CBlendParams& params, uint8_t* target, const uint8_t* source, int32_t count);
void BlendRowScalar(const CBlendParams& params, uint8_t* target, const uint8_t* source,
                    int32_t count);
// Blends a rectangle of `width` x `height` pixels whose rows lie
// `target_pitch` and `source_pitch` bytes apart (one dispatch for all rows).
void BlendRect(const CBlendParams& params, uint8_t* target, int64_t target_pitch, const uint8_t* source,
               int64_t source_pitch, int32_t width, int32_t height);

// Colour effects applied to prepared pixels (4 bytes each, alpha kept):
// negative c = 255 - c; grayscale y = 0.298912 r + 0.586611 g + 0.114478 b
// (in 16.16 fixed point, rounded); colour multiply c = round(c * m / 255)
// with m the byte of `multiply` (0xRRGGBB). Applied in that order.
void ApplyColorEffects(uint8_t* pixels, int32_t count, bool negative, bool grayscale,
                       uint32_t multiply);

// The instruction set the pixel kernels use: 0 scalar, 1 SSE2, 2 AVX2, 3
// AVX-512 (the resampling rows; every other kernel stays with AVX2).
// Defaults to the best the processor has; tests lower it to compare.
int32_t GetSimdLevel();
void SetSimdLevel(int32_t level);

}  // namespace velmora
