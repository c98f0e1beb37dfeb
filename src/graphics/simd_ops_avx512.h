#pragma once
// The AVX-512 vector operations (sixteen pixels per step, four 128-bit lanes)
// for the kernels that gain from the width: the resampling rows. Included
// only by files built with -mavx512f -mavx512bw; the same names as
// simd_ops_sse2.h and simd_ops_avx2.h.
#include <immintrin.h>

#include <cstdint>

namespace velmora::avx512 {

using V = __m512i;
constexpr int32_t kPixels = 16;
inline void Store(uint8_t* p, V v) { _mm512_storeu_si512(p, v); }
inline V Set16(int v) { return _mm512_set1_epi16(static_cast<int16_t>(v)); }
inline V Set32(int32_t v) { return _mm512_set1_epi32(v); }
inline V Mul(V x, V y) { return _mm512_mullo_epi16(x, y); }
inline V Add(V x, V y) { return _mm512_add_epi16(x, y); }
inline V And(V x, V y) { return _mm512_and_si512(x, y); }
inline V Add32(V x, V y) { return _mm512_add_epi32(x, y); }
inline V Sub32(V x, V y) { return _mm512_sub_epi32(x, y); }
inline V Srli32(V x, int n) { return _mm512_srli_epi32(x, static_cast<unsigned>(n)); }
inline V Slli32(V x, int n) { return _mm512_slli_epi32(x, static_cast<unsigned>(n)); }
inline V Srli16(V x, int n) { return _mm512_srli_epi16(x, static_cast<unsigned>(n)); }
inline V Slli16(V x, int n) { return _mm512_slli_epi16(x, static_cast<unsigned>(n)); }
inline V Srli64(V x, int n) { return _mm512_srli_epi64(x, static_cast<unsigned>(n)); }
inline V Or(V x, V y) { return _mm512_or_si512(x, y); }
inline V MulHiU16(V x, V y) { return _mm512_mulhi_epu16(x, y); }
// Signed 16-bit minimum.
inline V Min16(V x, V y) { return _mm512_min_epi16(x, y); }
// Unpacking works within each 128-bit lane.
inline V Unpack16Lo(V x, V y) { return _mm512_unpacklo_epi16(x, y); }
inline V Unpack16Hi(V x, V y) { return _mm512_unpackhi_epi16(x, y); }
// 32-bit elements 0 and 2 of x, then of y, in each 128-bit lane.
inline V Even32(V x, V y) {
  return _mm512_castps_si512(_mm512_shuffle_ps(_mm512_castsi512_ps(x), _mm512_castsi512_ps(y), 0x88));
}
// start, start + step, ... in the 32-bit lanes.
inline V Ramp(int64_t start, int64_t step) {
  alignas(64) int32_t lanes[kPixels];
  for (int32_t k = 0; k < kPixels; ++k) lanes[k] = static_cast<int32_t>(start + k * step);
  return _mm512_load_si512(lanes);
}
// Eight bytes into the low half of a 128-bit register.
inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

}  // namespace velmora::avx512
