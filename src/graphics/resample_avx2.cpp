// The AVX2 bilinear row (eight pixels per step: pixels 0-3 in the lower
// 128-bit lane, 4-7 in the upper one). Built with -mavx2; called only when
// the processor has AVX2.

#include <immintrin.h>

#include <algorithm>

#include "graphics/resample.h"

namespace velmora {

namespace {

using V = __m256i;
constexpr int32_t kPixels = 8;
inline V Set16(int v) { return _mm256_set1_epi16(static_cast<int16_t>(v)); }
inline V Set32(int32_t v) { return _mm256_set1_epi32(v); }
inline V Ramp(int64_t start, int64_t step) {
  return _mm256_setr_epi32(static_cast<int32_t>(start), static_cast<int32_t>(start + step),
                           static_cast<int32_t>(start + 2 * step), static_cast<int32_t>(start + 3 * step),
                           static_cast<int32_t>(start + 4 * step), static_cast<int32_t>(start + 5 * step),
                           static_cast<int32_t>(start + 6 * step), static_cast<int32_t>(start + 7 * step));
}
inline V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
inline V Sub32(V a, V b) { return _mm256_sub_epi32(a, b); }
inline V Srli32(V a, int n) { return _mm256_srli_epi32(a, n); }
inline V Slli32(V a, int n) { return _mm256_slli_epi32(a, n); }
inline V And(V a, V b) { return _mm256_and_si256(a, b); }
inline V Or(V a, V b) { return _mm256_or_si256(a, b); }
inline V MulHi16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
inline V Mul16(V a, V b) { return _mm256_mullo_epi16(a, b); }
inline V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
inline V Srli16(V a, int n) { return _mm256_srli_epi16(a, n); }
inline V Slli16(V a, int n) { return _mm256_slli_epi16(a, n); }
inline V Srli64(V a, int n) { return _mm256_srli_epi64(a, n); }
inline V Min16(V a, V b) { return _mm256_min_epi16(a, b); }
// 32-bit elements 0 and 2 of a, then of b, in each 128-bit lane.
inline V Even32(V a, V b) {
  return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b), 0x88));
}
// Unpacking works within each 128-bit lane, which is what the pixel order
// relies on.
inline V Unpack16Lo(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
inline V Unpack16Hi(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
// The source offsets of a step's pixels come from the 32-bit positions in
// the vector and go through memory to the loads (faster than the processor's
// gather here). Pixels first, first + 1 go to the lower lane and first + 4,
// first + 5 to the upper one.
class CAddresses {
 public:
  CAddresses(const CResampleRow& row, int32_t)
      : m_pixels(row.pixels), m_pitch(_mm256_set1_epi32(static_cast<int32_t>(row.pitch))) {}
  void Next(V vx, V vy) {
    const V offsets = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_srli_epi32(vy, 16), m_pitch),
                                       _mm256_slli_epi32(_mm256_srli_epi32(vx, 16), 2));
    _mm256_store_si256(reinterpret_cast<V*>(m_offsets), offsets);
  }
  V Gather(int first, int64_t offset) const {
    const uint8_t* base = m_pixels + offset;
    const __m128i low = _mm_unpacklo_epi64(Load8(base + m_offsets[first]), Load8(base + m_offsets[first + 1]));
    const __m128i high =
        _mm_unpacklo_epi64(Load8(base + m_offsets[first + 4]), Load8(base + m_offsets[first + 5]));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
  }

 private:
  const uint8_t* m_pixels;
  V m_pitch;
  alignas(32) int32_t m_offsets[kPixels];
};
inline void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }

#include "graphics/resample_simd.inl"

}  // namespace

int32_t BilinearRowAvx2(const CResampleRow& row, uint8_t* out, int32_t count) {
  return BilinearRowImpl(row, out, count);
}

}  // namespace velmora
