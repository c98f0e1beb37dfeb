// The AVX2 blend kernels (eight pixels per step). Built with -mavx2; called
// only when the processor has AVX2 (blend.cpp).

#include <cstring>

#include "graphics/blend.h"
#include "graphics/simd_ops_avx2.h"

namespace velmora {

namespace {

using namespace avx2;

#include "graphics/blend_simd.inl"

}  // namespace

bool BlendRectAvx2(const CBlendParams& params, uint8_t* target, int64_t target_pitch, const uint8_t* source,
                   int64_t source_pitch, int32_t width, int32_t height) {
  return BlendRectImpl(params, target, target_pitch, source, source_pitch, width, height);
}

}  // namespace velmora
