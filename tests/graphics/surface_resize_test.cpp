// Tiling a picture over a surface and the fixed-point scaling of the
// screenshot written by savess.

#include "graphics/surface_resize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace velmora {
namespace {

// A grey picture whose pixel (x, y) is 10 y + x.
std::unique_ptr<CSurface> Grey(int32_t width, int32_t height) {
  auto surface = std::make_unique<CSurface>();
  surface->Create(width, height, kFormatGrey, 0);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) surface->GetRow(y)[x] = static_cast<uint8_t>(10 * y + x);
  }
  return surface;
}

TEST(TileSurface, RepeatsFromTheCornerAndCutsAtTheEdges) {
  // 3 x 2 over 7 x 5: columns x % 3 and rows y % 2.
  const auto small = Grey(3, 2);
  CSurface target;
  ASSERT_FALSE(target.Create(7, 5, kFormatGrey, 0));
  TileSurface(target, *small);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 7; ++x) ASSERT_EQ(target.GetPixel(x, y), 10 * (y % 2) + x % 3) << x << "," << y;
  }
  // A larger source is cut at the right and bottom.
  const auto large = Grey(9, 8);
  TileSurface(target, *large);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 7; ++x) ASSERT_EQ(target.GetPixel(x, y), 10 * y + x);
  }
  // An empty source leaves the target alone.
  CSurface empty;
  empty.Create(0, 0, kFormatGrey, 0);
  TileSurface(target, empty);
  EXPECT_EQ(target.GetPixel(6, 4), 46);
}

// One row of pixels whose four bytes are all `values[i]`.
std::unique_ptr<CSurface> Row(const std::vector<uint8_t>& values) {
  auto surface = std::make_unique<CSurface>();
  surface->Create(static_cast<int32_t>(values.size()), 1, kFormatOpaque, 0);
  for (size_t i = 0; i < values.size(); ++i) std::memset(surface->GetRow(0) + i * 4, values[i], 4);
  return surface;
}

std::vector<int64_t> Bytes0(const CSurface& surface) {
  std::vector<int64_t> out;
  for (int32_t x = 0; x < surface.GetWidth(); ++x) out.push_back(surface.GetPixel(x, 0) & 0xFF);
  return out;
}

TEST(ResizeSurface, SamplesWith65535AsOneUnit) {
  // 2 -> 4: step 32767; positions 0, 32767, 65534, 98301 give columns
  // 0, 0, 0, 1 and fractions 0, 127, 255, 127.
  const auto source = Row({0, 255});
  CSurface target;
  ASSERT_FALSE(target.Create(4, 1, kFormatOpaque, 0));
  ResizeSurface(target, 4, 1, *source, {0, 0, 2, 1});
  EXPECT_EQ(Bytes0(target), (std::vector<int64_t>{0, 126, 254, 255}));
  // The same size is no plain copy: each column reads just short of its
  // pixel (step 65535).
  const auto ramp = Row({0, 100, 200, 250});
  CSurface same;
  ASSERT_FALSE(same.Create(4, 1, kFormatOpaque, 0));
  ResizeSurface(same, 4, 1, *ramp, {0, 0, 4, 1});
  EXPECT_EQ(Bytes0(same), (std::vector<int64_t>{0, 99, 199, 249}));
}

TEST(ResizeSurface, LargeReductionsGoByHalvesAndKeepAFlatColour) {
  CSurface flat;
  ASSERT_FALSE(flat.Create(200, 150, kFormatOpaque, 0));
  flat.Fill(0xFF336699);
  CSurface target;
  ASSERT_FALSE(target.Create(7, 5, kFormatOpaque, 0));
  target.Clear();
  ResizeSurface(target, 7, 5, flat, {0, 0, 200, 150});
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 7; ++x) ASSERT_EQ(target.GetPixel(x, y), 0xFF336699) << x << "," << y;
  }
  // 8 -> 2 is two halvings: 8 -> 4 -> 2, each a step of two pixels.
  const auto ramp = Row({0, 0, 40, 40, 80, 80, 120, 120});
  CSurface half;
  ASSERT_FALSE(half.Create(2, 1, kFormatOpaque, 0));
  ResizeSurface(half, 2, 1, *ramp, {0, 0, 8, 1});
  // 8 -> 4 reads columns 0, 1, 3, 5 (fractions 255): 0, 39, 79, 119; then
  // 4 -> 2 reads columns 0 and 1 (fraction 255) of those: 0, 78.
  EXPECT_EQ(Bytes0(half), (std::vector<int64_t>{0, 78}));
}

TEST(ResizeSurface, EmptyRectanglesAndTargetsDoNothing) {
  const auto source = Row({10, 20});
  CSurface target;
  ASSERT_FALSE(target.Create(2, 1, kFormatOpaque, 0));
  target.Fill(0xFFFFFFFF);
  ResizeSurface(target, 2, 1, *source, {0, 0, 0, 1});
  ResizeSurface(target, 2, 1, *source, {0, 0, 2, -1});
  ResizeSurface(target, 0, 1, *source, {0, 0, 2, 1});
  // A grey source is not read as four bytes a pixel.
  const auto grey = Grey(4, 4);
  ResizeSurface(target, 2, 1, *grey, {0, 0, 4, 4});
  EXPECT_EQ(target.GetPixel(0, 0), 0xFFFFFFFF);
  EXPECT_EQ(target.GetPixel(1, 0), 0xFFFFFFFF);
}

}  // namespace
}  // namespace velmora
