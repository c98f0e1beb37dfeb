// The SSE2 transition kernels (four pixels per step).

#include <emmintrin.h>

#include "graphics/transition_blend.h"

namespace velmora {

namespace {

using V = __m128i;
constexpr int32_t kPixels = 4;
inline V Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
inline void Store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
inline V Zero() { return _mm_setzero_si128(); }
inline V Set16(int v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
inline V Set32(int32_t v) { return _mm_set1_epi32(v); }
inline V Lo(V v, V zero) { return _mm_unpacklo_epi8(v, zero); }
inline V Hi(V v, V zero) { return _mm_unpackhi_epi8(v, zero); }
inline V Pack(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
inline V Mul(V x, V y) { return _mm_mullo_epi16(x, y); }
inline V MulHi(V x, V y) { return _mm_mulhi_epi16(x, y); }
inline V Add(V x, V y) { return _mm_add_epi16(x, y); }
inline V Sub(V x, V y) { return _mm_sub_epi16(x, y); }
inline V Shr8(V x) { return _mm_srli_epi16(x, 8); }
inline V Shl7(V x) { return _mm_slli_epi16(x, 7); }
// Where mask bits are set take `x`, elsewhere `y`.
inline V Select(V mask, V x, V y) { return _mm_or_si128(_mm_and_si128(mask, x), _mm_andnot_si128(mask, y)); }
inline V Set8(int v) { return _mm_set1_epi8(static_cast<char>(v)); }
inline V MinU8(V x, V y) { return _mm_min_epu8(x, y); }
inline V MaxU8(V x, V y) { return _mm_max_epu8(x, y); }
inline V CmpEq8(V x, V y) { return _mm_cmpeq_epi8(x, y); }
inline bool AllSet(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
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
