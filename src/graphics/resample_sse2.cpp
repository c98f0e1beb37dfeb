// The SSE2 bilinear row (four pixels per step).

#include <emmintrin.h>

#include <algorithm>

#include "graphics/resample.h"

namespace velmora {

namespace {

using V = __m128i;
constexpr int32_t kPixels = 4;
inline V Set16(int v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
inline V Set32(int32_t v) { return _mm_set1_epi32(v); }
inline V Ramp(int64_t start, int64_t step) {
  return _mm_setr_epi32(static_cast<int32_t>(start), static_cast<int32_t>(start + step),
                        static_cast<int32_t>(start + 2 * step), static_cast<int32_t>(start + 3 * step));
}
inline V Add32(V a, V b) { return _mm_add_epi32(a, b); }
inline V Sub32(V a, V b) { return _mm_sub_epi32(a, b); }
inline V Srli32(V a, int n) { return _mm_srli_epi32(a, n); }
inline V Slli32(V a, int n) { return _mm_slli_epi32(a, n); }
inline V And(V a, V b) { return _mm_and_si128(a, b); }
inline V Or(V a, V b) { return _mm_or_si128(a, b); }
inline V MulHi16(V a, V b) { return _mm_mulhi_epu16(a, b); }
inline V Mul16(V a, V b) { return _mm_mullo_epi16(a, b); }
inline V Add16(V a, V b) { return _mm_add_epi16(a, b); }
inline V Srli16(V a, int n) { return _mm_srli_epi16(a, n); }
inline V Slli16(V a, int n) { return _mm_slli_epi16(a, n); }
inline V Srli64(V a, int n) { return _mm_srli_epi64(a, n); }
// The channel sums are below 32768, so the signed minimum serves.
inline V Min16(V a, V b) { return _mm_min_epi16(a, b); }
// 32-bit elements 0 and 2 of a, then of b.
inline V Even32(V a, V b) {
  return _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), 0x88));
}
inline V Unpack16Lo(V a, V b) { return _mm_unpacklo_epi16(a, b); }
inline V Unpack16Hi(V a, V b) { return _mm_unpackhi_epi16(a, b); }
inline V Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const V*>(p)); }
// The source address of each pixel of a step, worked out in scalar code
// from the 16.16 positions.
class CAddresses {
 public:
  CAddresses(const CResampleRow& row, int32_t) : m_row(row), m_x(row.x), m_y(row.y) {}
  void Next(V, V) {
    for (int32_t k = 0; k < kPixels; ++k, m_x += m_row.step_x, m_y += m_row.step_y) {
      m_top[k] = m_row.pixels + (m_y >> 16) * m_row.pitch + (m_x >> 16) * 4;
    }
  }
  // The 8 bytes at pixels first and first + 1, `offset` bytes on.
  V Gather(int first, int64_t offset) const {
    return _mm_unpacklo_epi64(Load8(m_top[first] + offset), Load8(m_top[first + 1] + offset));
  }

 private:
  const CResampleRow& m_row;
  int64_t m_x, m_y;
  const uint8_t* m_top[kPixels];
};
inline void Store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }

#include "graphics/resample_simd.inl"

}  // namespace

int32_t BilinearRowSse2(const CResampleRow& row, uint8_t* out, int32_t count) {
  return BilinearRowImpl(row, out, count);
}

}  // namespace velmora
