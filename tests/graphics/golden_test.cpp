// Small scenes drawn by the software renderer and compared exactly with PNG
// files under tests/graphics/golden/. On a mismatch the actual picture and a
// difference picture (white where bytes differ) are written next to the
// build, in golden_failures/. A missing golden file is written from the
// actual picture and the test fails, so that a new scene is looked at before
// it is committed.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "graphics/layer.h"
#include "graphics/png.h"
#include "golden.h"
#include "graphics/software_renderer.h"

namespace velmora {
namespace {

constexpr int32_t kWidth = 48;
constexpr int32_t kHeight = 32;


class GoldenTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(m_renderer->Attach(kWidth, kHeight)); }

  // An image whose pixels come from f(x, y) (0xAARRGGBB).
  template <typename F>
  SurfacePtr Image(int32_t w, int32_t h, int32_t format, F f) {
    auto s = std::make_shared<CSurface>();
    s->Create(w, h, format, 0);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t v = f(x, y);
        if (format == kFormatGrey) {
          s->GetRow(y)[x] = static_cast<uint8_t>(v);
        } else {
          std::memcpy(s->GetRow(y) + x * 4, &v, 4);
        }
      }
    }
    return s;
  }
  std::shared_ptr<CLayer> Layer(SurfacePtr image, float left, float top) {
    auto layer = std::static_pointer_cast<CLayer>(m_renderer->CreateLayer());
    layer->SetSurface(std::move(image));
    layer->SetLeft(left);
    layer->SetTop(top);
    m_layers.push_back(layer);
    return layer;
  }
  void Draw() {
    for (const auto& layer : m_layers) {
      layer->Render(CMatrix2D(), 1.0f);
      layer->CommitDirty();
    }
  }
  SurfacePtr Background() {
    return Image(kWidth, kHeight, kFormatOpaque, [](int32_t x, int32_t y) {
      return 0xFF000000u | (uint32_t(x * 5) << 16) | (uint32_t(y * 7) << 8) | uint32_t((x + y) * 3);
    });
  }
  SurfacePtr Sprite(int32_t format) {
    return Image(8, 6, format, [](int32_t x, int32_t y) {
      const uint32_t a = static_cast<uint32_t>(std::min(255, 40 + x * 30));
      return (a << 24) | (uint32_t(200 - y * 20) << 16) | (uint32_t(x * 30) << 8) | 0x60u;
    });
  }

  std::shared_ptr<CSoftwareRenderer> m_renderer = std::make_shared<CSoftwareRenderer>();
  std::vector<std::shared_ptr<CLayer>> m_layers;
};

TEST_F(GoldenTest, EveryModeWithAndWithoutLayerAndSourceAlpha) {
  Layer(Background(), 0, 0);
  for (int32_t mode = 0; mode <= 4; ++mode) {
    int column = 0;
    for (int32_t format : {kFormatOpaque, kFormatAlpha}) {
      for (float alpha : {1.0f, 0.5f}) {
        auto layer = Layer(Sprite(format), static_cast<float>(1 + column * 12), static_cast<float>(mode * 6 + 1));
        layer->SetLayerMode(mode);
        layer->SetAlpha(alpha);
        layer->SetColorKey(0xC81E60);  // the sprite's pixel (1, 0)
        ++column;
      }
    }
  }
  Draw();
  ExpectGolden(m_renderer->GetBackBuffer(), "modes");
}

TEST_F(GoldenTest, RotatedAndScaledLayerKeepsItsCornersTransparent) {
  Layer(Background(), 0, 0);
  auto turned = Layer(Image(12, 8, kFormatOpaque, [](int32_t x, int32_t y) {
                        return 0xFF000000u | (uint32_t(x * 20) << 16) | (uint32_t(y * 30) << 8) | 0x80u;
                      }),
                      24, 4);
  turned->SetRotate(30);
  turned->SetXScale(1.5f);
  turned->SetYScale(1.5f);
  auto flipped = Layer(Sprite(kFormatAlpha), 2, 20);
  flipped->SetReverseX(true);
  flipped->SetAnchorX(4);
  Draw();
  ExpectGolden(m_renderer->GetBackBuffer(), "rotated");
}

// A picture scaled up covers its whole area, w·s by h·s pixels, as a
// textured quad does: small colour pictures are scaled up as panels. Each
// source pixel gets its own colour, so the corners show whether the last
// row and column are there.
TEST_F(GoldenTest, MagnifiedPicturesCoverTheirWholeArea) {
  const struct {
    int32_t size;
    float scale;
    int32_t left, top;
  } cases[] = {{10, 3.0f, 2, 1}, {2, 15.0f, 5, 0}, {1, 30.0f, 9, 1}, {3, 2.5f, 1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.size << "x" << c.size << " at " << c.scale);
    ASSERT_FALSE(m_renderer->Attach(kWidth, kHeight));
    m_layers.clear();
    auto black = Layer(Image(kWidth, kHeight, kFormatOpaque, [](int32_t, int32_t) { return 0xFF000000u; }), 0, 0);
    auto panel = Layer(Image(c.size, c.size, kFormatOpaque,
                             [](int32_t x, int32_t y) {
                               return 0xFF000000u | (uint32_t(40 + x * 20) << 16) | (uint32_t(40 + y * 20) << 8) | 0xFFu;
                             }),
                       static_cast<float>(c.left), static_cast<float>(c.top));
    panel->SetXScale(c.scale);
    panel->SetYScale(c.scale);
    Draw();
    const ISurface& out = m_renderer->GetBackBuffer();
    const int32_t covered = static_cast<int32_t>(std::lround(c.size * c.scale));
    int32_t min_x = kWidth, min_y = kHeight, max_x = -1, max_y = -1;
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        if ((out.GetPixel(x, y) & 0xFF) == 0) continue;  // the black background
        min_x = std::min(min_x, x), max_x = std::max(max_x, x);
        min_y = std::min(min_y, y), max_y = std::max(max_y, y);
      }
    }
    EXPECT_EQ(min_x, c.left);
    EXPECT_EQ(min_y, c.top);
    EXPECT_EQ(max_x - min_x + 1, std::min(covered, kWidth - c.left));
    EXPECT_EQ(max_y - min_y + 1, std::min(covered, kHeight - c.top));
    // The lower-right pixel shows the picture's last pixel (clamped, not
    // faded towards transparent; the blend of an opaque byte may lose one).
    if (covered <= kWidth - c.left && covered <= kHeight - c.top) {
      const auto drawn = static_cast<uint32_t>(out.GetPixel(max_x, max_y));
      const int32_t last = 40 + (c.size - 1) * 20;
      for (const int32_t shift : {0, 8, 16}) {
        const int32_t expected = shift == 0 ? 255 : last;
        EXPECT_NEAR(static_cast<int32_t>((drawn >> shift) & 0xFF), expected, 1) << "byte at bit " << shift;
      }
    }
  }
}

TEST_F(GoldenTest, ClipMaskRuleAndColourEffects) {
  Layer(Background(), 0, 0);
  auto clipped = Layer(Sprite(kFormatOpaque), 1, 1);
  clipped->SetClip(TRectF(2, 1, 4, 3));
  auto mask = Image(8, 6, kFormatGrey, [](int32_t x, int32_t) { return uint32_t(x * 36); });
  auto masked = Layer(Sprite(kFormatOpaque), 10, 1);
  masked->SetMask(mask);
  auto ruled = Layer(Sprite(kFormatOpaque), 20, 1);
  ruled->SetMask(mask);
  ruled->SetMaskParams(32, 128);
  auto rejected = Layer(Sprite(kFormatOpaque), 30, 1);
  rejected->SetMask(Image(4, 4, kFormatGrey, [](int32_t, int32_t) { return 0u; }));  // wrong size: ignored
  const struct {
    bool negative, grayscale;
    uint32_t multiply;
  } effects[] = {{true, false, 0xFFFFFF}, {false, true, 0xFFFFFF}, {false, false, 0xFF8040}, {true, true, 0x808080}};
  float x = 1;
  for (const auto& e : effects) {
    auto layer = Layer(Sprite(kFormatAlpha), x, 12);
    layer->SetNegative(e.negative);
    layer->SetGrayscale(e.grayscale);
    layer->SetColorMultiply(e.multiply);
    x += 11;
  }
  // A grey image without a mask draws nothing; half off the screen is cut.
  Layer(Image(4, 4, kFormatGrey, [](int32_t, int32_t) { return 255u; }), 1, 22);
  Layer(Sprite(kFormatAlpha), 44, 28);
  Draw();
  ExpectGolden(m_renderer->GetBackBuffer(), "clip_mask_effects");
}

TEST_F(GoldenTest, PreparedImagesAreKeptUntilSomethingChanges) {
  Layer(Background(), 0, 0);
  auto turned = Layer(Sprite(kFormatOpaque), 10, 10);
  turned->SetRotate(45);
  Draw();
  const SurfacePtr first = turned->GetPrepared();
  ASSERT_NE(first, nullptr);
  Draw();
  EXPECT_EQ(turned->GetPrepared(), first);  // nothing changed: cached
  turned->SetLeft(11);  // moved: resampled at the new place
  Draw();
  EXPECT_NE(turned->GetPrepared(), first);
  // Wholly off the target: nothing resampled and nothing drawn.
  turned->SetLeft(500);
  const SurfacePtr before = turned->GetPrepared();
  Draw();
  EXPECT_EQ(turned->GetPrepared(), before);
  // An untransformed layer draws straight from its image.
  EXPECT_EQ(m_layers[0]->GetPrepared(), m_layers[0]->GetSurface());
}

TEST_F(GoldenTest, CopyModeClearsAndCopiesOnce) {
  auto target = m_renderer->CreateRenderTarget(8, 8, kFormatAlpha);
  m_renderer->SetRenderTarget(target);
  std::static_pointer_cast<CSurface>(target)->Fill(0xFFFFFFFF);
  m_renderer->SetCopyMode(true);
  auto small = Layer(Sprite(kFormatAlpha), 1, 1);
  Draw();
  EXPECT_FALSE(m_renderer->GetCopyMode());
  EXPECT_EQ(target->GetPixel(0, 0), 0);  // cleared: the sprite does not cover it
  EXPECT_EQ(target->GetPixel(1, 1), Sprite(kFormatAlpha)->GetPixel(0, 0));  // copied with its alpha
  m_renderer->SetRenderTarget(nullptr);
  CSurface shot;
  m_renderer->CopyScreen(shot);
  EXPECT_EQ(shot.GetWidth(), kWidth);
  EXPECT_EQ(shot.GetFormat(), kFormatOpaque);
}

}  // namespace
}  // namespace velmora
