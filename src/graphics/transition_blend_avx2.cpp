// The AVX2 transition kernels (eight pixels per step). Built with -mavx2;
// called only when the processor has AVX2 (transition_blend.cpp).

#include "graphics/simd_ops_avx2.h"
#include "graphics/transition_blend.h"

namespace velmora {

namespace {

using namespace avx2;

// One byte per pixel repeated into the pixel's four bytes.
inline V Spread(const uint8_t* a) {
  int64_t packed;
  __builtin_memcpy(&packed, a, 8);
  const __m128i bytes = _mm_cvtsi64_si128(packed);
  const __m128i pairs = _mm_unpacklo_epi8(bytes, bytes);
  return _mm256_set_m128i(_mm_unpackhi_epi16(pairs, pairs), _mm_unpacklo_epi16(pairs, pairs));
}

#include "graphics/transition_blend_simd.inl"

}  // namespace

int32_t CrossfadeRowAvx2(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                         int32_t count, int32_t alpha) {
  return CrossfadeImpl(target, old_row, new_row, count, alpha);
}

int32_t RuleRowAvx2(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                    const uint8_t* rule, const RuleTable& table, int32_t count, int32_t alpha) {
  return RuleImpl(target, old_row, new_row, rule, table, count, alpha);
}

}  // namespace velmora
