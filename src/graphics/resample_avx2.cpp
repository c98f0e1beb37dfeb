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
inline V Zero() { return _mm256_setzero_si256(); }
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
// Unpack and pack work within each 128-bit lane, which is what the pixel
// order relies on.
inline V Unpack8Lo(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
inline V Unpack8Hi(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
inline V Unpack16Lo(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
inline V Unpack16Hi(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
inline V Unpack32Lo(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
inline V Unpack32Hi(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
inline V Unpack64Lo(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
inline V Unpack64Hi(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
inline V PackUs16(V a, V b) { return _mm256_packus_epi16(a, b); }
inline __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
// The source address of each pixel of a step, worked out in scalar code
// from the 16.16 positions. Pixels first, first + 1 go to the lower lane
// and first + 4, first + 5 to the upper one.
class CAddresses {
 public:
  CAddresses(const CResampleRow& row, int32_t) : m_row(row), m_x(row.x), m_y(row.y) {}
  void Next(V, V) {
    for (int32_t k = 0; k < kPixels; ++k, m_x += m_row.step_x, m_y += m_row.step_y) {
      m_top[k] = m_row.pixels + (m_y >> 16) * m_row.pitch + (m_x >> 16) * 4;
    }
  }
  V Gather(int first, int64_t offset) const {
    const __m128i low = _mm_unpacklo_epi64(Load8(m_top[first] + offset), Load8(m_top[first + 1] + offset));
    const __m128i high = _mm_unpacklo_epi64(Load8(m_top[first + 4] + offset), Load8(m_top[first + 5] + offset));
    return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
  }

 private:
  const CResampleRow& m_row;
  int64_t m_x, m_y;
  const uint8_t* m_top[kPixels];
};
inline void Store(uint8_t* p, V v) { _mm256_storeu_si256(reinterpret_cast<V*>(p), v); }

#include "graphics/resample_simd.inl"

}  // namespace

int32_t BilinearRowAvx2(const CResampleRow& row, uint8_t* out, int32_t count) {
  return BilinearRowImpl(row, out, count);
}

}  // namespace velmora
