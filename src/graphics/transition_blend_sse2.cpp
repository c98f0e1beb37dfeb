// The SSE2 transition kernels (four pixels per step).

#include "graphics/simd_ops_sse2.h"
#include "graphics/transition_blend.h"

namespace velmora {

namespace {

using namespace sse2;

// One byte per pixel repeated into the pixel's four bytes.
inline V Spread(const uint8_t* a) {
  int32_t packed;
  __builtin_memcpy(&packed, a, 4);
  const V bytes = _mm_cvtsi32_si128(packed);
  const V pairs = _mm_unpacklo_epi8(bytes, bytes);
  return _mm_unpacklo_epi16(pairs, pairs);
}

#include "graphics/transition_blend_simd.inl"

}  // namespace

int32_t CrossfadeRowSse2(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                         int32_t count, int32_t alpha) {
  return CrossfadeImpl(target, old_row, new_row, count, alpha);
}

int32_t RuleRowSse2(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                    const uint8_t* rule, const RuleTable& table, int32_t count, int32_t alpha) {
  return RuleImpl(target, old_row, new_row, rule, table, count, alpha);
}

}  // namespace velmora
