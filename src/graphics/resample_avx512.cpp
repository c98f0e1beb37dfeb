// The AVX-512 bilinear row (sixteen pixels per step: pixels 4k to 4k + 3 in
// 128-bit lane k). Built with -mavx512f -mavx512bw; called only when the
// processor has them.

#include <algorithm>

#include "graphics/resample.h"
#include "graphics/simd_ops_avx512.h"

namespace velmora {

namespace {

using namespace avx512;

// The source offsets of a step's pixels come from the 32-bit positions in
// the vector and go through memory to the loads. Lane k gets pixels
// first + 4k and first + 4k + 1.
class CAddresses {
 public:
  CAddresses(const CResampleRow& row, int32_t)
      : m_pixels(row.pixels), m_pitch(_mm512_set1_epi32(static_cast<int32_t>(row.pitch))) {}
  void Next(V vx, V vy) {
    const V offsets = _mm512_add_epi32(_mm512_mullo_epi32(_mm512_srli_epi32(vy, 16), m_pitch),
                                       _mm512_slli_epi32(_mm512_srli_epi32(vx, 16), 2));
    _mm512_store_si512(m_offsets, offsets);
  }
  V Gather(int first, int64_t offset) const {
    const uint8_t* base = m_pixels + offset;
    auto pair = [&](int k) {
      return _mm_unpacklo_epi64(Load8(base + m_offsets[k]), Load8(base + m_offsets[k + 1]));
    };
    const __m256i low = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(first)), pair(first + 4), 1);
    const __m256i high = _mm256_inserti128_si256(_mm256_castsi128_si256(pair(first + 8)), pair(first + 12), 1);
    return _mm512_inserti64x4(_mm512_castsi256_si512(low), high, 1);
  }

 private:
  const uint8_t* m_pixels;
  V m_pitch;
  alignas(64) int32_t m_offsets[kPixels];
};

#include "graphics/resample_simd.inl"

}  // namespace

int32_t BilinearRowAvx512(const CResampleRow& row, uint8_t* out, int32_t count) {
  return BilinearRowImpl(row, out, count);
}

}  // namespace velmora
