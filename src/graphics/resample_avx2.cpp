// The AVX2 bilinear row (eight pixels per step: pixels 0-3 in the lower
// 128-bit lane, 4-7 in the upper one). Built with -mavx2; called only when
// the processor has AVX2.

#include <algorithm>

#include "graphics/resample.h"
#include "graphics/simd_ops_avx2.h"

namespace velmora {

namespace {

using namespace avx2;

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

#include "graphics/resample_simd.inl"

}  // namespace

int32_t BilinearRowAvx2(const CResampleRow& row, uint8_t* out, int32_t count) {
  return BilinearRowImpl(row, out, count);
}

}  // namespace velmora
