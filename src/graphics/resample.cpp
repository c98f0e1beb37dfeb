// The scalar reference of the resampling rows, the span arithmetic and the
// dispatch to the SIMD versions.

#include "graphics/resample.h"

#include <algorithm>

#include "graphics/blend.h"

namespace velmora {

// SIMD versions (resample_sse2.cpp, resample_avx2.cpp): answer how many
// leading pixels they wrote (the rest goes to the scalar code).
int32_t BilinearRowSse2(const CResampleRow& row, uint8_t* out, int32_t count);
int32_t BilinearRowAvx2(const CResampleRow& row, uint8_t* out, int32_t count);
int32_t BilinearRowAvx512(const CResampleRow& row, uint8_t* out, int32_t count);

namespace {

// floor(a / b) and ceil(a / b) for b > 0.
int64_t FloorDiv(int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int64_t CeilDiv(int64_t a, int64_t b) { return -FloorDiv(-a, b); }

int32_t ClampCount(int64_t v, int32_t count) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, 0, count));
}

}  // namespace

CSpan SolveSpan(int64_t start, int64_t step, int64_t low, int64_t high, int32_t count) {
  if (count <= 0 || low >= high) return {};
  int64_t first = 0, last = count;
  if (step == 0) {
    if (start < low || start >= high) return {};
  } else if (step > 0) {
    // start + i * step >= low  <=>  i >= ceil((low - start) / step)
    // start + i * step < high  <=>  i < ceil((high - start) / step)
    first = CeilDiv(low - start, step);
    last = CeilDiv(high - start, step);
  } else {
    // With s = -step > 0: start - i * s >= low  <=>  i <= floor((start - low) / s)
    // and start - i * s < high  <=>  i > floor((start - high) / s).
    first = FloorDiv(start - high, -step) + 1;
    last = FloorDiv(start - low, -step) + 1;
  }
  CSpan span{ClampCount(first, count), ClampCount(last, count)};
  if (span.first > span.last) span.last = span.first;
  return span;
}

void BilinearRowScalar(const CResampleRow& row, uint8_t* out, int32_t count) {
  int64_t x = row.x, y = row.y;
  const uint8_t alpha_or[4] = {static_cast<uint8_t>(row.alpha_or), static_cast<uint8_t>(row.alpha_or >> 8),
                               static_cast<uint8_t>(row.alpha_or >> 16),
                               static_cast<uint8_t>(row.alpha_or >> 24)};
  for (int32_t i = 0; i < count; ++i, x += row.step_x, y += row.step_y, out += 4) {
    const uint8_t* p00 = row.pixels + (y >> 16) * row.pitch + (x >> 16) * 4;
    const uint8_t* p01 = p00 + row.pitch;
    const int fx = static_cast<int>((x >> 8) & 0xFF);
    const int fy = static_cast<int>((y >> 8) & 0xFF);
    const int w00 = (((256 - fy) * (255 - fx)) >> 8) + 1;
    const int w10 = (((256 - fy) * fx) >> 8) + 1;
    const int w01 = (((fy + 1) * (255 - fx)) >> 8) + 1;
    const int w11 = (((fy + 1) * fx) >> 8) + 1;
    for (int c = 0; c < 4; ++c) {
      const int v = ((p00[c] * w00) >> 8) + ((p00[c + 4] * w10) >> 8) + ((p01[c] * w01) >> 8) +
                    ((p01[c + 4] * w11) >> 8);
      out[c] = static_cast<uint8_t>(std::min(v, 255) | alpha_or[c]);
    }
  }
}

void BilinearRow(const CResampleRow& row, uint8_t* out, int32_t count) {
  if (count <= 0) return;
  // Each wider kernel leaves what is short of its width to the next, and the
  // scalar code takes the rest.
  int32_t done = 0;
  auto run = [&](int32_t (*kernel)(const CResampleRow&, uint8_t*, int32_t)) {
    if (done >= count) return;
    CResampleRow rest = row;
    rest.x += row.step_x * done;
    rest.y += row.step_y * done;
    done += kernel(rest, out + int64_t{done} * 4, count - done);
  };
  const int32_t level = GetSimdLevel();
  if (level >= 3) run(BilinearRowAvx512);
  if (level >= 2) run(BilinearRowAvx2);
  if (level == 1) run(BilinearRowSse2);
  run([](const CResampleRow& rest, uint8_t* rest_out, int32_t rest_count) {
    BilinearRowScalar(rest, rest_out, rest_count);
    return rest_count;
  });
}

}  // namespace velmora
