// The AVX2 transition kernels (eight pixels per step). Built with -mavx2;
// called only when the processor has AVX2 (transition_blend.cpp).

#include <immintrin.h>

#include "graphics/transition_blend.h"

namespace velmora {

namespace {

using V = __m256i;
constexpr int32_t kPixels = 8;
inline V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
inline void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
inline V Zero() { return _mm256_setzero_si256(); }
inline V Set16(int v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
inline V Set32(int32_t v) { return _mm256_set1_epi32(v); }
// Unpack and pack work within each 128-bit half alike, so the order holds.
inline V Lo(V v, V zero) { return _mm256_unpacklo_epi8(v, zero); }
inline V Hi(V v, V zero) { return _mm256_unpackhi_epi8(v, zero); }
inline V Pack(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
inline V Mul(V x, V y) { return _mm256_mullo_epi16(x, y); }
inline V MulHi(V x, V y) { return _mm256_mulhi_epi16(x, y); }
inline V Add(V x, V y) { return _mm256_add_epi16(x, y); }
inline V Sub(V x, V y) { return _mm256_sub_epi16(x, y); }
inline V Shr8(V x) { return _mm256_srli_epi16(x, 8); }
inline V Shl7(V x) { return _mm256_slli_epi16(x, 7); }
inline V Select(V mask, V x, V y) { return _mm256_blendv_epi8(y, x, mask); }
inline V Set8(int v) { return _mm256_set1_epi8(static_cast<char>(v)); }
inline V MinU8(V x, V y) { return _mm256_min_epu8(x, y); }
inline V MaxU8(V x, V y) { return _mm256_max_epu8(x, y); }
inline V CmpEq8(V x, V y) { return _mm256_cmpeq_epi8(x, y); }
inline bool AllSet(V mask) { return _mm256_movemask_epi8(mask) == -1; }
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
