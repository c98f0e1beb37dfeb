#pragma once
// The SSE2 vector operations the pixel kernels are written in (four pixels
// per step). Included only by files built for SSE2; the AVX2 twin is
// simd_ops_avx2.h, with the same names.
#include <emmintrin.h>

#include <cstdint>

namespace velmora::sse2 {

using V = __m128i;
constexpr int32_t kPixels = 4;
inline V Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
inline void Store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
inline V Zero() { return _mm_setzero_si128(); }
inline V Set8(int v) { return _mm_set1_epi8(static_cast<char>(v)); }
inline V Set16(int v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
inline V Set32(int32_t v) { return _mm_set1_epi32(v); }
// Bytes widened to 16-bit lanes and narrowed back with saturation.
inline V Lo(V v, V zero) { return _mm_unpacklo_epi8(v, zero); }
inline V Hi(V v, V zero) { return _mm_unpackhi_epi8(v, zero); }
inline V Pack(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
inline V Mul(V x, V y) { return _mm_mullo_epi16(x, y); }
inline V MulHi(V x, V y) { return _mm_mulhi_epi16(x, y); }
inline V Add(V x, V y) { return _mm_add_epi16(x, y); }
inline V Sub(V x, V y) { return _mm_sub_epi16(x, y); }
inline V Shr8(V x) { return _mm_srli_epi16(x, 8); }
inline V Shl7(V x) { return _mm_slli_epi16(x, 7); }
inline V And(V x, V y) { return _mm_and_si128(x, y); }
inline V CmpEq8(V x, V y) { return _mm_cmpeq_epi8(x, y); }
inline V CmpEq32(V x, V y) { return _mm_cmpeq_epi32(x, y); }
// x where the mask is set, y elsewhere (SSE2 has no blend instruction).
inline V Select(V mask, V x, V y) { return _mm_or_si128(_mm_and_si128(mask, x), _mm_andnot_si128(mask, y)); }
// Each pixel's alpha in all four of its 16-bit lanes.
inline V AlphaOf(V x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF); }
inline bool AllSet(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
inline V SubU8(V x, V y) { return _mm_sub_epi8(x, y); }
inline V SubsU8(V x, V y) { return _mm_subs_epu8(x, y); }
inline V MinU8(V x, V y) { return _mm_min_epu8(x, y); }
inline V MaxU8(V x, V y) { return _mm_max_epu8(x, y); }

// 32-bit lanes and whole-lane shifts (the resampling positions).
inline V Add32(V x, V y) { return _mm_add_epi32(x, y); }
inline V Sub32(V x, V y) { return _mm_sub_epi32(x, y); }
inline V Srli32(V x, int n) { return _mm_srli_epi32(x, n); }
inline V Slli32(V x, int n) { return _mm_slli_epi32(x, n); }
inline V Srli16(V x, int n) { return _mm_srli_epi16(x, n); }
inline V Slli16(V x, int n) { return _mm_slli_epi16(x, n); }
inline V Srli64(V x, int n) { return _mm_srli_epi64(x, n); }
inline V Or(V x, V y) { return _mm_or_si128(x, y); }
inline V MulHiU16(V x, V y) { return _mm_mulhi_epu16(x, y); }
// Signed 16-bit minimum.
inline V Min16(V x, V y) { return _mm_min_epi16(x, y); }
inline V Unpack16Lo(V x, V y) { return _mm_unpacklo_epi16(x, y); }
inline V Unpack16Hi(V x, V y) { return _mm_unpackhi_epi16(x, y); }
// 32-bit elements 0 and 2 of x, then of y.
inline V Even32(V x, V y) {
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(x), _mm_castsi128_ps(y), 0x88));
}
// start, start + step, ... in the 32-bit lanes.
inline V Ramp(int64_t start, int64_t step) {
  return _mm_setr_epi32(static_cast<int32_t>(start), static_cast<int32_t>(start + step),
                        static_cast<int32_t>(start + 2 * step), static_cast<int32_t>(start + 3 * step));
}
// Eight bytes into the low half of a 128-bit register.
inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
}  // namespace velmora::sse2
