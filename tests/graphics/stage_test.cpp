// The stage: the layer tree drawn into the back buffer at the game's size,
// draw on change, and the picture shown in the window and written by the
// headless runner's screenshots.
#include "graphics/stage.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "golden.h"
#include "program_fixture.h"
#include "graphics/software_renderer.h"
#include "layers/layer_tree.h"
#include "platform/headless/headless_window.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_window.h"

namespace velmora {
namespace {

// A 64 x 48 game with an empty layer tree in a headless window of the given
// client size.
struct CStageFixture {
  CStageFixture(int32_t client_width, int32_t client_height, int32_t power_saving) {
    CWindowPlacement placement;
    placement.clientWidth = client_width;
    placement.clientHeight = client_height;
    EXPECT_FALSE(window.Create(placement, "stage"));
    CStageSettings settings;
    settings.width = 64;
    settings.height = 48;
    settings.power_saving = power_saving;
    stage = std::make_unique<CStage>(renderer, tree, &window, settings);
  }
  std::shared_ptr<CSoftwareRenderer> renderer = std::make_shared<CSoftwareRenderer>();
  std::shared_ptr<CLayerTree> tree = std::make_shared<CLayerTree>(renderer, nullptr, nullptr);
  CHeadlessWindow window{640, 480};
  std::unique_ptr<CStage> stage;
};

TEST(Stage, DrawsOnlyOnChangeInPowerSavingMode) {
  CStageFixture fixture(64, 48, 1);
  CStage& stage = *fixture.stage;
  CHeadlessWindow& window = fixture.window;

  // The first two frames are cleared and drawn whatever they hold.
  EXPECT_TRUE(stage.RenderFrame());
  EXPECT_TRUE(stage.RenderFrame());
  EXPECT_EQ(window.GetPresentCount(), 2);
  // Nothing changes: nothing is drawn or presented.
  for (int frame = 0; frame < 5; ++frame) {
    stage.UpdatePass();
    EXPECT_FALSE(stage.RenderFrame());
  }
  EXPECT_EQ(window.GetPresentCount(), 2);
  // A flip (or a repaint) draws the next frame once.
  stage.Flip();
  EXPECT_TRUE(stage.RenderFrame());
  EXPECT_FALSE(stage.RenderFrame());
  stage.RequestRedraw();
  EXPECT_TRUE(stage.RenderFrame());
  EXPECT_EQ(stage.GetDrawMode(), 1);
  EXPECT_EQ(window.GetPresentCount(), 4);
  ASSERT_FALSE(window.GetLastFrame().empty());
  EXPECT_EQ(window.GetLastFrame().width, 64);
}

TEST(Stage, FitsTheGameIntoALargerWindowAndMapsThePointer) {
  CStageFixture fixture(160, 96, 0);
  CStage& stage = *fixture.stage;
  float scale = 0, x = 0, y = 0;
  stage.SetPointerMapping([&](float s, float ox, float oy) {
    scale = s;
    x = ox;
    y = oy;
  });
  EXPECT_FLOAT_EQ(stage.GetFit().scale, 2.0f);
  EXPECT_EQ(stage.GetFit().bars, CScreenFit::EBars::kLeftRight);
  EXPECT_FLOAT_EQ(scale, 0.5f);
  EXPECT_FLOAT_EQ(x, 16.0f);
  EXPECT_FLOAT_EQ(y, 0.0f);
  // The picture itself stays at the game's size.
  stage.RenderFrame();
  EXPECT_EQ(stage.GetFrame().GetWidth(), 64);
  EXPECT_EQ(stage.GetFrame().GetHeight(), 48);
}

// The stage drawing a small tree into a real SDL window (SDL's own software
// renderer, so the picture read back is exact) that is wider than the game
// and of another aspect: the game picture scaled twice, bars left and right
// with the side picture repeated from each bar's top-left corner.
TEST(Stage, SideBarsWithATiledSidePictureInAWindow) {
  ::setenv("SDL_RENDER_DRIVER", "software", 1);
  CSdlPlatform platform;
  if (!platform.HasDisplay()) GTEST_SKIP() << "no video driver";
  CSdlWindow window;
  CWindowPlacement placement;
  placement.clientWidth = 160;
  placement.clientHeight = 96;
  if (window.GetScreenWidth() < 160 || window.GetScreenHeight() < 96) GTEST_SKIP() << "desktop too small";
  ASSERT_FALSE(window.Create(placement, "stage"));
  auto renderer = std::make_shared<CSoftwareRenderer>();
  auto tree = std::make_shared<CLayerTree>(renderer, nullptr, nullptr);
  auto picture = [&](int32_t w, int32_t h, int32_t format, auto pixel) {
    auto surface = std::make_shared<CSurface>();
    surface->Create(w, h, format, 0);
    for (int32_t y = 0; y < h; ++y) {
      for (int32_t x = 0; x < w; ++x) {
        const uint32_t v = pixel(x, y);
        std::memcpy(surface->GetRow(y) + x * 4, &v, 4);
      }
    }
    return surface;
  };
  auto add = [&](const std::string& name, SurfacePtr image, float left, float top) {
    LayerPtr layer = renderer->CreateLayer();
    layer->SetSurface(std::move(image));
    layer->SetLeft(left);
    layer->SetTop(top);
    tree->GetRoot()->SetChild(name, tree->MakeLayer(layer, true));
  };
  add("bg", picture(64, 48, kFormatOpaque, [](int32_t x, int32_t y) {
        return 0xFF000000u | uint32_t(x * 4) << 16 | uint32_t(y * 5) << 8 | 0x40u;
      }), 0, 0);
  add("sprite", picture(10, 6, kFormatAlpha, [](int32_t x, int32_t) {
        return uint32_t(60 + x * 20) << 24 | 0xFFFF00u;
      }), 20, 30);
  tree->Commit();
  CStageSettings settings;
  settings.width = 64;
  settings.height = 48;
  CStage stage(renderer, tree, &window, settings);
  // A 5 x 7 side picture, so the tiles do not line up with the bars.
  stage.SetSidePicture(picture(5, 7, kFormatOpaque, [](int32_t x, int32_t y) {
    return 0xFF000000u | uint32_t(x * 50) << 16 | uint32_t(y * 36);
  }));
  ASSERT_EQ(stage.GetFit().bars, CScreenFit::EBars::kLeftRight);
  ASSERT_EQ(stage.GetFit().bar_size, 16);
  stage.UpdatePass();
  ASSERT_TRUE(stage.RenderFrame());

  std::vector<uint32_t> pixels;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(window.ReadBack(pixels, width, height));
  ASSERT_EQ(width, 160);
  ASSERT_EQ(height, 96);
  // Both bars show the same pixels, repeated every 5 x 7 from their corner.
  auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; };
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      ASSERT_EQ(at(144 + x, y), at(x, y)) << x << "," << y;
      ASSERT_EQ(at(x, y), uint32_t(x % 5 * 50) << 16 | uint32_t(y % 7 * 36)) << x << "," << y;
    }
  }
  CSurface shown;
  shown.Create(width, height, kFormatOpaque, 0);
  std::memcpy(shown.GetData(), pixels.data(), pixels.size() * 4);
  ExpectGolden(shown, "stage_side_bars");
}

// Runs the program headless on a small game and compares its screenshots
// with golden pictures, in both charsets.
class StageProgramTest : public CProgramTest {
 protected:
  StageProgramTest() : CProgramTest("stage") {}
};

TEST_P(StageProgramTest, LayersAppearAfterFlipAndScreenshotsFollowTheFrames) {
  const bool utf8 = GetParam();
  // A layer named "表示": in Shift_JIS its second byte is a backslash.
  const std::string name = utf8 ? "\xE8\xA1\xA8\xE7\xA4\xBA" : "\x95\x5C\x8E\xA6";
  WriteSystemIni(64, 48, "NO_SAVE=1");
  Write("main.iet",
        "[lyc id=\"bg\" width=\"64\" height=\"48\" color=\"0x3366cc\"]\n"
        "[lyc id=\"" + name + "\" width=\"20\" height=\"10\" color=\"0x80ff0000\"]\n"
        "[lyprop id=\"" + name + "\" left=\"10\" top=\"8\"]\n"
        "[lyc id=\"spin\" width=\"16\" height=\"16\" color=\"00ff00\"]\n"
        "[lyprop id=\"spin\" left=\"40\" top=\"20\" rotate=\"30\" xscale=\"150\"]\n"
        "[wait time=\"50\"]\n"
        "[flip]\n"
        "[wait time=\"100\"]\n"
        "[lyprop id=\"" + name + "\" left=\"30\"]\n"
        "[flip]\n"
        "[wait time=\"100\"]\n");
  ASSERT_TRUE(RunProgram("--frames 60 --screenshot 0:" + (m_root / "empty.png").string() +
                         " --screenshot 5:" + (m_root / "first.png").string() +
                         " --screenshot 20:" + (m_root / "moved.png").string() +
                         " --screenshot 500:" + (m_root / "last.png").string()));

  // Nothing is shown before the flip.
  const auto empty = ReadPng(m_root / "empty.png");
  ASSERT_EQ(empty->GetWidth(), 64);
  EXPECT_EQ(empty->GetPixel(1, 1) & 0xFFFFFF, 0);
  ExpectGolden(*ReadPng(m_root / "first.png"), "stage_first");
  ExpectGolden(*ReadPng(m_root / "moved.png"), "stage_moved");
  // The run ends before frame 500: the last picture is written.
  ExpectGolden(*ReadPng(m_root / "last.png"), "stage_moved");
}

INSTANTIATE_TEST_SUITE_P(Charsets, StageProgramTest, ::testing::Values(true, false), CharsetName);

}  // namespace
}  // namespace velmora
