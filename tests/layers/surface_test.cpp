// A surface made for writing starts cleared, so a pixel nobody writes never
// shows what the memory held before (a picture must not depend on the
// build); a maker that writes every pixel may say so and skip the clearing.
#include <gtest/gtest.h>

#include "layers/surface.h"

namespace velmora {
namespace {

TEST(Surface, CreateClearsUnlessTheMakerWritesEveryPixel) {
  for (const int32_t format : {kFormatGrey, kFormatOpaque, kFormatAlpha}) {
    SCOPED_TRACE(format);
    CSurface surface;
    ASSERT_FALSE(surface.Create(7, 5, format, 0));
    surface.Fill(0xFFFFFFFF);
    // Made again over memory that held something: every byte is zero.
    ASSERT_FALSE(surface.Create(9, 6, format, kSurfaceRenderTarget));
    for (int32_t y = 0; y < surface.GetHeight(); ++y) {
      for (int32_t x = 0; x < surface.GetWidth(); ++x) ASSERT_EQ(surface.GetPixel(x, y), 0) << x << "," << y;
    }
    EXPECT_EQ(surface.GetFlags(), kSurfaceRenderTarget);
    // The promise to write every pixel is not one of the surface's flags.
    ASSERT_FALSE(surface.Create(3, 3, format, kSurfaceWritesEveryPixel | kSurfaceRenderTarget));
    EXPECT_EQ(surface.GetFlags(), kSurfaceRenderTarget);
    ASSERT_NE(surface.GetRow(2), nullptr);
  }
}

}  // namespace
}  // namespace velmora
