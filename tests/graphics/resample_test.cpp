// The resampling of turned and scaled layers: the row kernels against their
// scalar reference, the run arithmetic against counting, and whole layers
// against a plain per-pixel reading of the resampling rule, at every SIMD
// level.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/blend.h"
#include "graphics/software_layer.h"
#include "graphics/resample.h"
#include "graphics/software_renderer.h"

namespace velmora {
namespace {

// Runs `body` once per SIMD level the processor has, and restores the best.
template <typename F>
void AtEveryLevel(F body) {
  // The best level is read first so that the loop covers every lower level and the last line can
  // restore it for later tests.
  const int32_t best = GetSimdLevel();
  for (int32_t level = 0; level <= best; ++level) {
    SetSimdLevel(level);
    SCOPED_TRACE("SIMD level " + std::to_string(level));
    body(level);
  }
  SetSimdLevel(best);
}

// Fills every byte of each row's pitch, alpha included, from a seeded generator, so the same seed
// always gives the same image.
std::shared_ptr<CSurface> RandomImage(int32_t w, int32_t h, int32_t format, uint32_t seed) {
  std::mt19937 random(seed);
  auto s = std::make_shared<CSurface>();
  s->Create(w, h, format, 0);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < s->GetPitch(); ++x) s->GetRow(y)[x] = static_cast<uint8_t>(random());
  }
  return s;
}

// SolveSpan must return the half-open range [first, last) of the indices i below count whose
// position start + s * i lies in [low, high). Brute-force counting gives the expected range.
TEST(SolveSpan, MatchesCountingOnRandomLines) {
  std::mt19937 random(3);
  std::uniform_int_distribution<int64_t> position(-400000, 400000), step(-70000, 70000);
  for (int round = 0; round < 20000; ++round) {
    const int64_t start = position(random);
    // Zero steps and exact multiples put positions right on the bounds.
    const int64_t s = round % 7 == 0 ? 0 : round % 5 == 0 ? 65536 * (round % 3 - 1) : step(random);
    // A low bound of 0 on every 11th round tests the boundary at zero.
    const int64_t low = round % 11 == 0 ? 0 : position(random);
    // The high bound is never below the low bound, and equal bounds give an empty span.
    const int64_t high = low + std::abs(position(random));
    const int32_t count = 1 + static_cast<int32_t>(random() % 40);
    const CSpan span = SolveSpan(start, s, low, high, count);
    // These start values mean "nothing inside", and then first >= last.
    int32_t first = count, last = 0;
    for (int32_t i = 0; i < count; ++i) {
      const int64_t p = start + s * i;
      // The positions are linear in i, so the inside indices form one run, and the first and last
      // hits give it exactly.
      if (p >= low && p < high) first = std::min(first, i), last = i + 1;
    }
    if (first >= last) {
      EXPECT_TRUE(span.empty()) << start << " " << s << " " << low << " " << high << " " << count;
    } else {
      EXPECT_EQ(span.first, first) << start << " " << s << " " << low << " " << high << " " << count;
      EXPECT_EQ(span.last, last) << start << " " << s << " " << low << " " << high << " " << count;
    }
  }
}

TEST(BilinearRow, WeightsOfTheRule) {
  // 2 x 2 pixels: every channel of the four neighbours is 200, 100, 40, 0.
  const uint8_t pixels[16] = {200, 200, 200, 200, 100, 100, 100, 100, 40, 40, 40, 40, 0, 0, 0, 0};
  struct CCase {
    int64_t x, y;
    uint8_t expected;
  };
  // (fx, fy) = (0, 0): weights 256, 1, 1, 1 give 200 + 0 + 0 + 0.
  // (128, 128): 64, 65, 65, 65 give 50 + 25 + 10 + 0 = 85.
  // (255, 255): 1, 1, 1, 256 give 0 + 0 + 0 + 0: the far pixel.
  const CCase cases[] = {{0, 0, 200}, {0x80 << 8, 0x80 << 8, 85}, {0xFF << 8, 0xFF << 8, 0}};
  for (const CCase& c : cases) {
    CResampleRow row;
    row.pixels = pixels;
    // Each row is 2 pixels of 4 bytes each.
    row.pitch = 8;
    row.x = c.x;
    row.y = c.y;
    uint8_t out[4];
    BilinearRowScalar(row, out, 1);
    EXPECT_EQ(out[0], c.expected) << c.x;
    // alpha_or is ORed into each output pixel, and 0xFF000000 sets the alpha byte (byte 3) to 255.
    row.alpha_or = 0xFF000000u;
    BilinearRowScalar(row, out, 1);
    EXPECT_EQ(out[3], 255);
  }
}

TEST(BilinearRow, SimdAndScalarGiveIdenticalBytes) {
  const int32_t w = 61, h = 47;
  const auto image = RandomImage(w, h, kFormatAlpha, 11);
  std::mt19937 random(5);
  for (int round = 0; round < 300; ++round) {
    // A run that stays in the interior: pick both ends inside and step
    // between them.
    const int32_t count = 1 + static_cast<int32_t>(random() % 45);
    // The upper bound (w - 1) << 16 minus 1 keeps the whole-pixel part at most w - 2, so the right
    // and lower neighbours always exist.
    std::uniform_int_distribution<int64_t> px(0, (int64_t{w - 1} << 16) - 1), py(0, (int64_t{h - 1} << 16) - 1);
    const int64_t x0 = px(random), y0 = py(random), x1 = px(random), y1 = py(random);
    CResampleRow row;
    row.pixels = image->GetRow(0);
    row.pitch = image->GetPitch();
    row.x = x0;
    row.y = y0;
    // Integer division truncates, so the last point lands at or before the far end and every point
    // stays inside.
    row.step_x = count > 1 ? (x1 - x0) / (count - 1) : 0;
    row.step_y = count > 1 ? (y1 - y0) / (count - 1) : 0;
    row.alpha_or = round % 2 ? 0xFF000000u : 0;
    std::vector<uint8_t> expected(static_cast<size_t>(count) * 4), actual(expected.size());
    BilinearRowScalar(row, expected.data(), count);
    AtEveryLevel([&](int32_t) {
      // Filling with 0x5A first makes any byte the kernel fails to write show up as a mismatch.
      std::fill(actual.begin(), actual.end(), 0x5A);
      BilinearRow(row, actual.data(), count);
      EXPECT_EQ(actual, expected) << "round " << round;
    });
  }
}

// The resampling rule read literally: every output pixel tested on its own.
std::unique_ptr<CSurface> ReferencePrepared(const ISurface& image, const CMatrix2D& world, const TRectI& box) {
  const CMatrix2D inverse = CMatrix2D::Inverse(world);
  // Converts to 16.16 fixed point, rounded to the nearest value.
  auto fixed = [](float v) { return static_cast<int64_t>(std::llround(double{v} * 65536)); };
  // The source position of the box's top-left pixel.
  const TPointF start = inverse.Apply(static_cast<float>(box.left), static_cast<float>(box.top));
  const int32_t w = image.GetWidth(), h = image.GetHeight();
  const bool opaque = image.GetFormat() == kFormatOpaque;
  auto result = std::make_unique<CSurface>();
  CSurface& out = *result;
  out.Create(box.width, box.height, kFormatAlpha, 0);
  for (int32_t y = 0; y < box.height; ++y) {
    for (int32_t x = 0; x < box.width; ++x) {
      // Each term is rounded on its own, in the same way as stepping a fixed-point position along
      // the row and down the column.
      const int64_t sx = fixed(start.x) + y * fixed(inverse.b) + x * fixed(inverse.a);
      const int64_t sy = fixed(start.y) + y * fixed(inverse.d) + x * fixed(inverse.c);
      // The shift floors, so a position just left of 0 gives -1 and falls outside.
      const int64_t ix = sx >> 16, iy = sy >> 16;
      uint8_t* o = out.GetRow(y) + x * 4;
      // Pixels that map outside the image are fully transparent zeros.
      if (ix < 0 || iy < 0 || ix >= w || iy >= h) {
        std::memset(o, 0, 4);
        continue;
      }
      const uint8_t* p00 = image.GetRow(static_cast<int32_t>(iy)) + ix * 4;
      // On the last column or row there is no second neighbour, so the nearest pixel is copied
      // unblended.
      if (ix + 1 >= w || iy + 1 >= h) {
        std::memcpy(o, p00, 4);
      } else {
        const uint8_t* p01 = image.GetRow(static_cast<int32_t>(iy + 1)) + ix * 4;
        const int fx = static_cast<int>((sx >> 8) & 0xFF), fy = static_cast<int>((sy >> 8) & 0xFF);
        // With fx = fy = 0 the weights are 256, 1, 1, 1. Every weight is at least 1, so the four
        // can add up to more than 256.
        const int w00 = (((256 - fy) * (255 - fx)) >> 8) + 1, w10 = (((256 - fy) * fx) >> 8) + 1;
        const int w01 = (((fy + 1) * (255 - fx)) >> 8) + 1, w11 = (((fy + 1) * fx) >> 8) + 1;
        for (int c = 0; c < 4; ++c) {
          const int v = ((p00[c] * w00) >> 8) + ((p00[c + 4] * w10) >> 8) + ((p01[c] * w01) >> 8) +
                        ((p01[c + 4] * w11) >> 8);
          // The sum is clamped because the weights can total more than 256.
          o[c] = static_cast<uint8_t>(std::min(v, 255));
        }
      }
      // An opaque source always gives alpha 255, while the output stays kFormatAlpha.
      if (opaque) o[3] = 255;
    }
  }
  return result;
}

// Position, rotation in degrees, scales and mirror flags applied to one layer.
struct CTransformCase {
  const char* name;
  float left, top, rotate, xscale, yscale;
  bool reverse_x, reverse_y;
};

class TransformedLayerTest : public ::testing::TestWithParam<CTransformCase> {};

TEST_P(TransformedLayerTest, MatchesTheRuleAndBlendsOnlyWhatItCovers) {
  const CTransformCase& c = GetParam();
  constexpr int32_t kTargetWidth = 120, kTargetHeight = 90;
  const auto background = RandomImage(kTargetWidth, kTargetHeight, kFormatOpaque, 1);
  for (int32_t format : {kFormatOpaque, kFormatAlpha}) {
    const auto image = RandomImage(37, 29, format, 2);
    // Each of the layer modes 0 to 4 is blended in turn.
    for (int32_t mode = 0; mode <= 4; ++mode) {
      AtEveryLevel([&](int32_t) {
        SCOPED_TRACE(std::string(c.name) + " format " + std::to_string(format) + " mode " + std::to_string(mode));
        auto renderer = std::make_shared<CSoftwareRenderer>();
        ASSERT_FALSE(renderer->Attach(kTargetWidth, kTargetHeight));
        // The back buffer is written directly so that each run starts on the same background.
        CSurface& target = const_cast<CSurface&>(renderer->GetBackBuffer());
        std::memcpy(target.GetData(), background->GetData(), static_cast<size_t>(background->GetByteSize()));
        auto layer = std::static_pointer_cast<CLayer>(renderer->CreateLayer());
        layer->SetSurface(image);
        layer->SetLeft(c.left);
        layer->SetTop(c.top);
        layer->SetRotate(c.rotate);
        layer->SetXScale(c.xscale);
        layer->SetYScale(c.yscale);
        layer->SetReverseX(c.reverse_x);
        layer->SetReverseY(c.reverse_y);
        layer->SetLayerMode(mode);
        layer->SetColorKey(0x102030);
        layer->SetAlpha(0.75f);
        // The layer is drawn with the identity parent matrix at full opacity.
        layer->Render(CMatrix2D(), 1.0f);
        ASSERT_TRUE(layer->GetPrepared());
        const TRectI box = layer->GetScreenRect();
        // The reference is built from the same world matrix and box as the layer, so only the
        // resampling itself is compared.
        const auto reference = ReferencePrepared(*image, layer->GetWorldMatrix(), box);
        const CSurface& expected = *reference;
        const ISurface& prepared = *layer->GetPrepared();
        ASSERT_EQ(prepared.GetWidth(), box.width);
        ASSERT_EQ(prepared.GetHeight(), box.height);
        for (int32_t y = 0; y < box.height; ++y) {
          ASSERT_EQ(std::memcmp(prepared.GetRow(y), expected.GetRow(y), static_cast<size_t>(box.width) * 4), 0)
              << "prepared row " << y;
        }
        // Blending every whole row of the reference gives the same picture
        // as the renderer, which blends only each row's covered run.
        CBlendParams params;
        params.mode = mode;
        // Layer alpha 0.75 times 255 is 191.25, which truncates to 191.
        params.alpha = 191;
        params.color_key = 0x102030;
        CSurface picture;
        picture.Create(kTargetWidth, kTargetHeight, kFormatOpaque, 0);
        std::memcpy(picture.GetData(), background->GetData(), static_cast<size_t>(background->GetByteSize()));
        for (int32_t y = 0; y < box.height; ++y) {
          BlendRowScalar(params, picture.GetRow(box.top + y) + box.left * 4, expected.GetRow(y), box.width);
        }
        // The whole target is compared, so pixels outside the box must also still be the
        // background.
        ASSERT_EQ(std::memcmp(picture.GetData(), target.GetData(), static_cast<size_t>(picture.GetByteSize())), 0);
      });
    }
  }
}

// Each case's name becomes its test name. Together they cover turns both ways, a quarter turn,
// mirroring, shrinking, whole-pixel scales and a layer larger than the target.
INSTANTIATE_TEST_SUITE_P(
    Transforms, TransformedLayerTest,
    ::testing::Values(CTransformCase{"Turned30Scaled", 50, -5, 30, 1.5f, 1.5f, false, false},
                      CTransformCase{"TurnedBack", 20, 60, -47, 1.2f, 0.8f, false, false},
                      CTransformCase{"QuarterTurn", 70, 10, 90, 1, 1, false, false},
                      CTransformCase{"HalfTurnMirrored", 80, 70, 180, 2, 2, true, false},
                      CTransformCase{"Shrunk", 3, 4, 0, 0.37f, 0.61f, false, true},
                      CTransformCase{"EnlargedPastEveryEdge", -30, -20, 12, 4.3f, 3.9f, false, false},
                      CTransformCase{"WholePixelScale", 10, 10, 0, 2, 3, false, false}),
    [](const auto& test_info) { return std::string(test_info.param.name); });

TEST(TransformedLayer, PreparedImageIsRemadeNotSharedWhenSomeoneHoldsIt) {
  auto renderer = std::make_shared<CSoftwareRenderer>();
  ASSERT_FALSE(renderer->Attach(64, 64));
  auto layer = std::static_pointer_cast<CLayer>(renderer->CreateLayer());
  layer->SetSurface(RandomImage(20, 20, kFormatOpaque, 4));
  layer->SetRotate(10);
  layer->Render(CMatrix2D(), 1.0f);
  // Clears the change flags so that the next Render sees an unchanged frame.
  layer->CommitDirty();
  // A frame without a change, so the next change makes a prepared image
  // again rather than going straight to the target.
  layer->Render(CMatrix2D(), 1.0f);
  // This extra reference keeps the old prepared image alive while the layer changes.
  const SurfacePtr held = layer->GetPrepared();
  ASSERT_TRUE(held);
  // Copies the old bytes, assuming its rows are contiguous.
  std::vector<uint8_t> before(held->GetRow(0), held->GetRow(0) + held->GetPitch() * held->GetHeight());
  layer->SetRotate(11);
  layer->Render(CMatrix2D(), 1.0f);
  ASSERT_TRUE(layer->GetPrepared());
  // The change must produce a new surface instead of overwriting the one still held.
  EXPECT_NE(layer->GetPrepared(), held);
  // The held image must be left exactly as it was.
  EXPECT_EQ(std::memcmp(before.data(), held->GetRow(0), before.size()), 0);
}

// A layer that turns frame after frame goes straight onto the target
// through scratch rows; every frame must equal the picture of a layer drawn
// once from a prepared image, and the first frame it holds still must bring
// the prepared image back.
TEST(TransformedLayer, TurningFrameAfterFrameDrawsWhatAPreparedImageDraws) {
  constexpr int32_t kWidth = 200, kHeight = 160;
  const auto background = RandomImage(kWidth, kHeight, kFormatOpaque, 7);
  struct CFrame {
    float rotate, scale;
  };
  // The last frame repeats the one before: nothing changes.
  const CFrame frames[] = {{0, 1.3f}, {17, 1.3f}, {31, 1.6f}, {-58, 0.9f}, {-58, 0.9f}};
  // Restores the background, applies the frame, draws at the given opacity and commits the
  // changes.
  auto draw = [&](CSoftwareRenderer& renderer, CLayer& layer, const CFrame& frame, float opacity) {
    CSurface& target = const_cast<CSurface&>(renderer.GetBackBuffer());
    std::memcpy(target.GetData(), background->GetData(), static_cast<size_t>(background->GetByteSize()));
    layer.SetRotate(frame.rotate);
    layer.SetXScale(frame.scale);
    layer.SetYScale(frame.scale);
    layer.Render(CMatrix2D(), opacity);
    layer.CommitDirty();
  };
  for (int32_t format : {kFormatOpaque, kFormatAlpha}) {
    const auto image = RandomImage(90, 70, format, 8);
    for (int32_t mode : {0, 1, 2, 4}) {
      for (float opacity : {1.0f, 0.5f}) {
        AtEveryLevel([&](int32_t) {
          SCOPED_TRACE("format " + std::to_string(format) + " mode " + std::to_string(mode) + " opacity " +
                       std::to_string(opacity));
          // This one layer lives through every frame, so each change reaches it while it is
          // already turning.
          auto turning_renderer = std::make_shared<CSoftwareRenderer>();
          ASSERT_FALSE(turning_renderer->Attach(kWidth, kHeight));
          auto turning = std::static_pointer_cast<CLayer>(turning_renderer->CreateLayer());
          turning->SetSurface(image);
          turning->SetLeft(100);
          turning->SetTop(-10);
          turning->SetLayerMode(mode);
          std::shared_ptr<CLayer> fresh;
          for (size_t i = 0; i < std::size(frames); ++i) {
            SCOPED_TRACE("frame " + std::to_string(i));
            draw(*turning_renderer, *turning, frames[i], opacity);
            // A new renderer and layer each frame draw the frame only once, which is the
            // prepared-image path.
            auto fresh_renderer = std::make_shared<CSoftwareRenderer>();
            ASSERT_FALSE(fresh_renderer->Attach(kWidth, kHeight));
            fresh = std::static_pointer_cast<CLayer>(fresh_renderer->CreateLayer());
            fresh->SetSurface(image);
            fresh->SetLeft(100);
            fresh->SetTop(-10);
            fresh->SetLayerMode(mode);
            draw(*fresh_renderer, *fresh, frames[i], opacity);
            const CSurface& expected = fresh_renderer->GetBackBuffer();
            // Both back buffers must be equal byte for byte after each frame.
            ASSERT_EQ(std::memcmp(turning_renderer->GetBackBuffer().GetData(), expected.GetData(),
                                  static_cast<size_t>(expected.GetByteSize())),
                      0);
          }
          // Held still, the layer has its prepared image again.
          const SurfacePtr& held = turning->GetPrepared();
          const SurfacePtr& expected = fresh->GetPrepared();
          ASSERT_TRUE(held && expected);
          ASSERT_EQ(held->GetHeight(), expected->GetHeight());
          ASSERT_EQ(held->GetWidth(), expected->GetWidth());
          for (int32_t y = 0; y < held->GetHeight(); ++y) {
            // The held image must equal the fresh layer's prepared image row by row, comparing
            // width times 4 bytes.
            ASSERT_EQ(std::memcmp(held->GetRow(y), expected->GetRow(y), static_cast<size_t>(held->GetWidth()) * 4), 0)
                << "row " << y;
          }
        });
      }
    }
  }
}

}  // namespace
}  // namespace velmora
