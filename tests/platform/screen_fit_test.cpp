#include "platform/screen_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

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

// On a high-density display SDL reports the pointer in window points; it is
// taken to drawable pixels, then through the fit (computed on the drawable)
// to the game.
TEST(ScreenFit, PointerOnAHighDensityDisplay) {
  struct CCase {
    const char* name;
    int32_t window_w, window_h, drawable_w, drawable_h, game_w, game_h;
    int32_t point_x, point_y;
    float game_x, game_y;
  };
  const CCase cases[] = {
      {"same density", 800, 600, 800, 600, 800, 600, 400, 300, 400, 300},
      {"double density", 800, 600, 1600, 1200, 800, 600, 400, 300, 400, 300},
      {"double density far corner", 800, 600, 1600, 1200, 800, 600, 799, 599, 799, 599},
      // 2000 x 1200 pixels: scale 2, bars of 200 pixels (100 points) left and right.
      {"bars, left edge of the game", 1000, 600, 2000, 1200, 800, 600, 100, 0, 0, 0},
      {"bars, in the left bar", 1000, 600, 2000, 1200, 800, 600, 50, 300, -50, 300},
      {"bars, right edge", 1000, 600, 2000, 1200, 800, 600, 900, 600, 800, 600},
      // 1.5 density: 1280 x 720 points are 1920 x 1080 pixels for a 1280 x 720 game.
      {"fractional density", 1280, 720, 1920, 1080, 1280, 720, 640, 360, 640, 360},
  };
  for (const CCase& c : cases) {
    const CScreenFit fit = CScreenFit::Compute(c.drawable_w, c.drawable_h, c.game_w, c.game_h, false);
    const int32_t x = PointsToPixels(c.point_x, c.window_w, c.drawable_w);
    const int32_t y = PointsToPixels(c.point_y, c.window_h, c.drawable_h);
    EXPECT_NEAR(fit.ToGameX(static_cast<float>(x)), c.game_x, 1e-3) << c.name;
    EXPECT_NEAR(fit.ToGameY(static_cast<float>(y)), c.game_y, 1e-3) << c.name;
  }
  // Unknown sizes leave the position alone.
  EXPECT_EQ(PointsToPixels(123, 0, 1600), 123);
  EXPECT_EQ(PointsToPixels(123, 800, 0), 123);
}

// Desktops of several sizes, with panels and window frames, against games
// that fit and games larger than the desktop: a larger game keeps its aspect
// ratio to the nearest pixel and fills the room on one axis, centred on the
// other; the outer window always lies inside the usable area.
TEST(WindowFit, GamesLargerThanTheDesktopShrinkKeepingTheAspect) {
  struct CCase {
    const char* name;
    CDesktopArea area;
    CWindowFrame frame;
    int32_t game_w, game_h;
    CWindowFit expected;
  };
  const CCase cases[] = {
      {"fits: unchanged, centred", {0, 0, 1920, 1080}, {}, 800, 600, {560, 240, 800, 600, false}},
      {"exactly the desktop", {0, 0, 1366, 768}, {}, 1366, 768, {0, 0, 1366, 768, false}},
      {"2560x1440 on 1366x768", {0, 0, 1366, 768}, {}, 2560, 1440, {0, 0, 1365, 768, true}},
      {"1920x1080 on 1366x768", {0, 0, 1366, 768}, {}, 1920, 1080, {0, 0, 1365, 768, true}},
      // A top panel of 28 pixels, a caption of 30 and borders of 2.
      {"panel and frame", {0, 28, 1366, 740}, {2, 30, 2, 2}, 2560, 1440,
       {53, 58, 1259, 708, true}},
      {"the frame alone makes it too large", {0, 0, 1366, 768}, {0, 30, 0, 0}, 1366, 768,
       {26, 30, 1313, 738, true}},
      {"too wide only", {0, 0, 1366, 768}, {}, 4000, 500, {0, 298, 1366, 171, true}},
      {"too tall only", {0, 0, 1366, 768}, {}, 600, 1000, {452, 0, 461, 768, true}},
      {"second monitor", {1920, 0, 1280, 1024}, {}, 2560, 1440, {1920, 152, 1280, 720, true}},
      {"4:3 game on a 16:10 desktop", {0, 0, 1280, 800}, {}, 1600, 1200,
       {106, 0, 1067, 800, true}},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<CWindowFit> fit = FitWindowToDesktop(c.area, c.frame, c.game_w, c.game_h);
    ASSERT_TRUE(fit.has_value());
    EXPECT_EQ(*fit, c.expected) << fit->x << "," << fit->y << " " << fit->width << "x"
                                << fit->height;
    // The outer window lies in the usable area.
    EXPECT_GE(fit->x - c.frame.left, c.area.x);
    EXPECT_GE(fit->y - c.frame.top, c.area.y);
    EXPECT_LE(fit->x + fit->width + c.frame.right, c.area.x + c.area.width);
    EXPECT_LE(fit->y + fit->height + c.frame.bottom, c.area.y + c.area.height);
    // The aspect ratio is kept to half a pixel on the rounded side.
    const int64_t error = int64_t{fit->width} * c.game_h - int64_t{fit->height} * c.game_w;
    EXPECT_LE(2 * std::abs(error), std::max(c.game_w, c.game_h)) << error;
    // The stage fit of the game in that window leaves at most a pixel of bar.
    const CScreenFit screen =
        CScreenFit::Compute(fit->width, fit->height, c.game_w, c.game_h, false);
    EXPECT_LE(screen.bar_size, 1);
  }
}

TEST(WindowFit, EmptySizesAndFramesLargerThanTheDesktopHaveNoFit) {
  EXPECT_FALSE(FitWindowToDesktop({0, 0, 1366, 768}, {}, 0, 600).has_value());
  EXPECT_FALSE(FitWindowToDesktop({0, 0, 1366, 768}, {}, 800, -1).has_value());
  EXPECT_FALSE(FitWindowToDesktop({0, 0, 0, 0}, {}, 800, 600).has_value());
  EXPECT_FALSE(FitWindowToDesktop({0, 0, 100, 100}, {0, 100, 0, 0}, 800, 600).has_value());
  // A sliver of room still gives a window of at least one pixel.
  const std::optional<CWindowFit> sliver = FitWindowToDesktop({0, 0, 1366, 1}, {}, 2560, 1440);
  ASSERT_TRUE(sliver.has_value());
  EXPECT_EQ(sliver->width, 2);
  EXPECT_EQ(sliver->height, 1);
}

// Scripted pointer positions are given in game coordinates and reach the
// window through the fit; the pointer mapping takes them back to the game
// point, to within a game pixel when the window is smaller than the game.
TEST(ScreenFit, GamePointsRoundTripThroughTheWindow) {
  const CScreenFit shrunk = CScreenFit::Compute(1365, 768, 2560, 1440, false);
  const CScreenFit grown = CScreenFit::Compute(1920, 1200, 1280, 720, false);
  for (const CScreenFit& fit : {shrunk, grown, CScreenFit{}}) {
    for (const float game : {0.0f, 1.0f, 719.0f, 1400.0f, 2500.0f}) {
      const float window_x = std::floor(fit.ToWindowX(game) + 0.5f);
      const float window_y = std::floor(fit.ToWindowY(game) + 0.5f);
      EXPECT_NEAR(fit.ToGameX(window_x), game, std::max(1.0f, fit.pointer_scale) / 2 + 1e-3f);
      EXPECT_NEAR(fit.ToGameY(window_y), game, std::max(1.0f, fit.pointer_scale) / 2 + 1e-3f);
    }
  }
}

}  // namespace
}  // namespace velmora
