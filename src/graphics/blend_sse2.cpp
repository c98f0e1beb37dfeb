// The SSE2 blend kernels (four pixels per step).

#include <cstring>

#include "graphics/blend.h"
#include "graphics/simd_ops_sse2.h"

namespace velmora {

namespace {

using namespace sse2;

#include "graphics/blend_simd.inl"

}  // namespace

bool BlendRectSse2(const CBlendParams& params, uint8_t* target, int64_t target_pitch, const uint8_t* source,
                   int64_t source_pitch, int32_t width, int32_t height) {
  return BlendRectImpl(params, target, target_pitch, source, source_pitch, width, height);
}

}  // namespace velmora
