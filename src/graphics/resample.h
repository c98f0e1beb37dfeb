#pragma once
// Row kernels of the layer resampling: a run of output pixels whose source
// positions step in 16.16 fixed point, sampled bilinearly from a 4-byte
// image with 8-bit weights. The scalar function is the reference; the SSE2
// and AVX2 versions (chosen by the same level as the blend kernels) give
// identical bytes. Also the span arithmetic that tells, per output row,
// which pixels fall inside the source at all.

#include <cstdint>

namespace velmora {

struct CResampleRow {
  // Pixel (0, 0) of the source region and the bytes from one row to the next.
  const uint8_t* pixels = nullptr;
  int64_t pitch = 0;
  // 16.16 source position of the first output pixel, and its step per pixel.
  int64_t x = 0;
  int64_t y = 0;
  int64_t step_x = 0;
  int64_t step_y = 0;
  // ORed into every output pixel (0xFF000000 makes the result opaque).
  uint32_t alpha_or = 0;
};

// Writes `count` bilinear samples. Every sample must lie in the interior:
// 0 <= x >> 16 and (x >> 16) + 1 inside the region, the same for y, so the
// four neighbours exist. The weights of (ix, iy), (ix + 1, iy), (ix, iy + 1)
// and (ix + 1, iy + 1) are ((256 - fy)(255 - fx) >> 8) + 1,
// ((256 - fy) fx >> 8) + 1, ((fy + 1)(255 - fx) >> 8) + 1 and
// ((fy + 1) fx >> 8) + 1 with fx, fy bits 8-15 of x and y; each channel
// product is shifted right by 8 before the four are summed and clamped.
void BilinearRow(const CResampleRow& row, uint8_t* out, int32_t count);
void BilinearRowScalar(const CResampleRow& row, uint8_t* out, int32_t count);

// The output pixels i in [0, count) with low <= start + i * step < high, as
// [first, last) (first == last when there are none). Exact: no rounding.
struct CSpan {
  int32_t first = 0;
  int32_t last = 0;
  bool empty() const { return first >= last; }
};
CSpan SolveSpan(int64_t start, int64_t step, int64_t low, int64_t high, int32_t count);
inline CSpan Intersect(CSpan a, CSpan b) {
  CSpan r{a.first > b.first ? a.first : b.first, a.last < b.last ? a.last : b.last};
  if (r.first > r.last) r.last = r.first;
  return r;
}

}  // namespace velmora
