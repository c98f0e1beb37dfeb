#pragma once
// The AVX2 vector operations the pixel kernels are written in (eight pixels
// per step). Included only by files built with -mavx2; the SSE2 twin is
// simd_ops_sse2.h, with the same names.
#include <immintrin.h>

#include <cstdint>

namespace velmora::avx2 {

using V = __m256i;
constexpr int32_t kPixels = 8;
inline V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
inline void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }
inline V Zero() { return _mm256_setzero_si256(); }
inline V Set8(int v) { return _mm256_set1_epi8(static_cast<char>(v)); }
inline V Set16(int v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
inline V Set32(int32_t v) { return _mm256_set1_epi32(v); }
// Bytes widened to 16-bit lanes and narrowed back with saturation; unpack
// and pack work within each 128-bit half alike, so the pixel order holds.
inline V Lo(V v, V zero) { return _mm256_unpacklo_epi8(v, zero); }
inline V Hi(V v, V zero) { return _mm256_unpackhi_epi8(v, zero); }
inline V Pack(V lo, V hi) { return _mm256_packus_epi16(lo, hi); }
inline V Mul(V x, V y) { return _mm256_mullo_epi16(x, y); }
inline V MulHi(V x, V y) { return _mm256_mulhi_epi16(x, y); }
inline V Add(V x, V y) { return _mm256_add_epi16(x, y); }
inline V Sub(V x, V y) { return _mm256_sub_epi16(x, y); }
inline V Shr8(V x) { return _mm256_srli_epi16(x, 8); }
inline V Shl7(V x) { return _mm256_slli_epi16(x, 7); }
inline V And(V x, V y) { return _mm256_and_si256(x, y); }
inline V CmpEq8(V x, V y) { return _mm256_cmpeq_epi8(x, y); }
inline V CmpEq32(V x, V y) { return _mm256_cmpeq_epi32(x, y); }
// x where the mask is set, y elsewhere.
inline V Select(V mask, V x, V y) { return _mm256_blendv_epi8(y, x, mask); }
// Each pixel's alpha in all four of its 16-bit lanes.
inline V AlphaOf(V x) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(x, 0xFF), 0xFF); }
inline bool AllSet(V mask) { return _mm256_movemask_epi8(mask) == -1; }
inline V SubU8(V x, V y) { return _mm256_sub_epi8(x, y); }
inline V SubsU8(V x, V y) { return _mm256_subs_epu8(x, y); }
inline V MinU8(V x, V y) { return _mm256_min_epu8(x, y); }
inline V MaxU8(V x, V y) { return _mm256_max_epu8(x, y); }

// 32-bit lanes and whole-lane shifts (the resampling positions).
inline V Add32(V x, V y) { return _mm256_add_epi32(x, y); }
inline V Sub32(V x, V y) { return _mm256_sub_epi32(x, y); }
inline V Srli32(V x, int n) { return _mm256_srli_epi32(x, n); }
inline V Slli32(V x, int n) { return _mm256_slli_epi32(x, n); }
inline V Srli16(V x, int n) { return _mm256_srli_epi16(x, n); }
inline V Slli16(V x, int n) { return _mm256_slli_epi16(x, n); }
inline V Srli64(V x, int n) { return _mm256_srli_epi64(x, n); }
inline V Or(V x, V y) { return _mm256_or_si256(x, y); }
inline V MulHiU16(V x, V y) { return _mm256_mulhi_epu16(x, y); }
// Signed 16-bit minimum.
inline V Min16(V x, V y) { return _mm256_min_epi16(x, y); }
// Unpacking works within each 128-bit half.
inline V Unpack16Lo(V x, V y) { return _mm256_unpacklo_epi16(x, y); }
inline V Unpack16Hi(V x, V y) { return _mm256_unpackhi_epi16(x, y); }
// 32-bit elements 0 and 2 of x, then of y, in each 128-bit half.
inline V Even32(V x, V y) {
  return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(x), _mm256_castsi256_ps(y), 0x88));
}
// start, start + step, ... in the 32-bit lanes.
inline V Ramp(int64_t start, int64_t step) {
  return _mm256_setr_epi32(static_cast<int32_t>(start), static_cast<int32_t>(start + step),
                           static_cast<int32_t>(start + 2 * step), static_cast<int32_t>(start + 3 * step),
                           static_cast<int32_t>(start + 4 * step), static_cast<int32_t>(start + 5 * step),
                           static_cast<int32_t>(start + 6 * step), static_cast<int32_t>(start + 7 * step));
}
// Eight bytes into the low half of a 128-bit register.
inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
}  // namespace velmora::avx2
