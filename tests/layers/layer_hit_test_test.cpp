// The hit test of picture layers: points of the game screen against the
// drawn shape of a layer, through its inverse world matrix, with the clip
// origin and the clickable threshold.
#include "layers/layer_hit_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "fake_layers.h"
#include "layers/display_object.h"

namespace velmora {
namespace {

// A 40 x 20 image: alpha 127 in the left half, 128 in the right half, and a
// fully transparent last column.
SurfacePtr HalfAlphaImage() {
  auto image = std::make_shared<CSurface>();
  image->Create(40, 20, kFormatAlpha, 0);
  for (int32_t y = 0; y < 20; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      const uint32_t alpha = x == 39 ? 0 : (x < 20 ? 127 : 128);
      const uint32_t pixel = alpha << 24 | 0x00FF0000;
      std::memcpy(image->GetRow(y) + x * 4, &pixel, 4);
    }
  }
  return image;
}

// The world matrix of a layer of that size with the given placement.
CMatrix2D WorldOf(float left, float top, float w, float h, float rotate, float xscale) {
  CDisplayObject object;
  object.SetLeft(left);
  object.SetTop(top);
  object.SetAnchorX(w / 2);
  object.SetAnchorY(h / 2);
  object.SetRotate(rotate);
  object.SetXScale(xscale);
  CMatrix2D m;
  object.ApplyLocalTransform(m);
  return m;
}

struct HitCase {
  const char* what;
  float rotate;
  float xscale;
  int32_t threshold;
  float x;
  float y;
  bool hit;
};

TEST(LayerHitTest, PointsAgainstPlacedLayers) {
  const SurfacePtr image = HalfAlphaImage();
  // The layer stands at (100, 50); its centre is (120, 60).
  const HitCase cases[] = {
      {"top-left pixel centre", 0, 1, 0, 100.5f, 50.5f, true},
      {"just left of the layer", 0, 1, 0, 99.5f, 50.5f, false},
      {"last column", 0, 1, 0, 139.5f, 69.5f, true},
      {"first column past the right edge", 0, 1, 0, 140.5f, 60.5f, false},
      {"first row past the bottom", 0, 1, 0, 120.5f, 70.5f, false},
      {"alpha 127 under threshold 128", 0, 1, 128, 110.5f, 60.5f, false},
      {"alpha 128 at threshold 128", 0, 1, 128, 130.5f, 60.5f, true},
      {"alpha 0 with threshold 1", 0, 1, 1, 139.5f, 60.5f, false},
      {"alpha 0 without threshold", 0, 1, 0, 139.5f, 60.5f, true},
      // A quarter turn: drawn over x 110-129, y 40-79.
      {"turned: above the unturned box", 90, 1, 0, 120.5f, 42.5f, true},
      {"turned: left part of the unturned box", 90, 1, 0, 102.5f, 60.5f, false},
      {"turned: below the unturned box", 90, 1, 0, 115.5f, 78.5f, true},
      // Twice as wide about the centre: x 80-159.
      {"scaled: left of the image", 0, 2, 0, 81.0f, 60.5f, true},
      {"scaled: past the scaled edge", 0, 2, 0, 160.5f, 60.5f, false},
      {"scaled: threshold reads the image pixel", 0, 2, 128, 90.5f, 60.5f, false},
      {"scaled: threshold reads the image pixel (right half)", 0, 2, 128, 150.5f, 60.5f, true},
  };
  for (const HitCase& c : cases) {
    CHitTestTarget target;
    target.inverse = CMatrix2D::Inverse(WorldOf(100, 50, 40, 20, c.rotate, c.xscale));
    target.width = 40;
    target.height = 20;
    target.image = image.get();
    target.threshold = c.threshold;
    EXPECT_EQ(HitTestPicture(target, TPointF(c.x, c.y)), c.hit) << c.what;
  }
}

TEST(LayerHitTest, ClipOriginAndImageBounds) {
  const SurfacePtr image = HalfAlphaImage();
  CHitTestTarget target;
  target.width = 40;
  target.height = 20;
  target.image = image.get();
  target.threshold = 128;
  // Without a clip the left half is too faint; with the clip starting at
  // column 20 the same layer pixel shows the right half.
  EXPECT_FALSE(HitTestPicture(target, TPointF(5.5f, 5.5f)));
  target.clip_left = 20;
  EXPECT_TRUE(HitTestPicture(target, TPointF(5.5f, 5.5f)));
  // A clip that runs past the image: the layer pixel has no image pixel.
  target.threshold = 0;
  EXPECT_FALSE(HitTestPicture(target, TPointF(25.5f, 5.5f)));
  // No image, or a point that is not a number: no hit.
  target.clip_left = 0;
  EXPECT_FALSE(HitTestPicture(target, TPointF(std::nanf(""), 5.5f)));
  target.image = nullptr;
  EXPECT_FALSE(HitTestPicture(target, TPointF(5.5f, 5.5f)));
}

TEST(LayerHitTest, AlphaByFormat) {
  const SurfacePtr opaque = MakeSurface(4, 4, kFormatOpaque, 0x00123456);
  const SurfacePtr grey = MakeSurface(4, 4, kFormatGrey, 0xFF);
  const SurfacePtr alpha = MakeSurface(4, 4, kFormatAlpha, 0x40123456);
  EXPECT_EQ(PixelAlphaForHit(*opaque, 1, 1), 255);  // whatever the fourth byte holds
  EXPECT_EQ(PixelAlphaForHit(*grey, 1, 1), 0);      // one channel never reaches a threshold
  EXPECT_EQ(PixelAlphaForHit(*alpha, 1, 1), 0x40);
  EXPECT_EQ(PixelAlphaForHit(*alpha, 4, 1), 0);
  EXPECT_EQ(PixelAlphaForHit(*alpha, -1, 1), 0);
}

}  // namespace
}  // namespace velmora
