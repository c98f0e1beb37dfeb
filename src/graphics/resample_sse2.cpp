// The SSE2 bilinear row (four pixels per step).

#include <algorithm>

#include "graphics/resample.h"
#include "graphics/simd_ops_sse2.h"

namespace velmora {

namespace {

using namespace sse2;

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

#include "graphics/resample_simd.inl"

}  // namespace

int32_t BilinearRowSse2(const CResampleRow& row, uint8_t* out, int32_t count) {
  return BilinearRowImpl(row, out, count);
}

}  // namespace velmora
