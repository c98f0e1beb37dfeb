#include "platform/screen_fit.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

struct FitCase {
  const char* name;
  int32_t window_w, window_h, game_w, game_h;
  bool side_cut;
  float scale, side_x, side_y;
  CScreenFit::EBars bars;
  int32_t bar_size;
};

class ScreenFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(ScreenFitTest, ScaleOffsetsAndBars) {
  const FitCase& c = GetParam();
  CScreenFit fit = CScreenFit::Compute(c.window_w, c.window_h, c.game_w, c.game_h, c.side_cut);
  EXPECT_NEAR(fit.scale, c.scale, 1e-4);
  EXPECT_NEAR(fit.side_x, c.side_x, 1e-2);
  EXPECT_NEAR(fit.side_y, c.side_y, 1e-2);
  EXPECT_EQ(fit.bars, c.bars);
  EXPECT_EQ(fit.bar_size, c.bar_size);
  if (c.window_w == 0) return;
  // The window centre always shows the game centre.
  EXPECT_NEAR(fit.ToGameX(c.window_w / 2.0f), c.game_w / 2.0f, 1e-2);
  EXPECT_NEAR(fit.ToGameY(c.window_h / 2.0f), c.game_h / 2.0f, 1e-2);
}

using B = CScreenFit::EBars;
INSTANTIATE_TEST_SUITE_P(
    Fits, ScreenFitTest,
    ::testing::Values(
        FitCase{"ExactSize", 1280, 720, 1280, 720, false, 1.0f, 0, 0, B::kNone, 0},
        FitCase{"WiderGameBarsAboveAndBelow", 1920, 1200, 1280, 720, false, 1.5f, 0, 60,
                B::kTopBottom, 60},
        FitCase{"CutCoversSidesCut", 1920, 1200, 1280, 720, true, 1200.0f / 720.0f,
                (1920 - 1280 * 1200.0f / 720.0f) / 2, 0, B::kNone, 0},
        FitCase{"TallerWindowBarsLeftAndRight", 1000, 480, 800, 600, false, 0.8f, 180, 0,
                B::kLeftRight, 180},
        FitCase{"CutOnTallWindowCutsTopAndBottom", 1000, 480, 800, 600, true, 1.25f, 0, -135,
                B::kNone, 0},
        FitCase{"SameAspectNoBars", 1600, 1200, 800, 600, false, 2.0f, 0, 0, B::kNone, 0},
        FitCase{"HalfPixelBarRoundsToNearest", 801, 600, 800, 600, false, 1.0f, 0.5f, 0,
                B::kLeftRight, 1},
        FitCase{"EmptyWindowIsIdentity", 0, 0, 800, 600, false, 1.0f, 0, 0, B::kNone, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ScreenFit, PointerMapsWindowToGame) {
  CScreenFit fit = CScreenFit::Compute(1920, 1200, 1280, 720, false);
  EXPECT_FLOAT_EQ(fit.ToGameX(960), 640);
  EXPECT_FLOAT_EQ(fit.ToGameY(600), 360);
  EXPECT_FLOAT_EQ(fit.ToGameY(60), 0);
  EXPECT_FLOAT_EQ(fit.pointer_scale, 1280.0f / 1920.0f);
}

}  // namespace
}  // namespace velmora
