// The game picture shown in a real SDL window: uploaded, scaled by the
// screen fit, with black or tiled bars, through SDL's renderer and through the
// window's own pixel buffer. Runs with the dummy video driver in the suite and
// once more under Xvfb with a real X11 window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "platform/screen_fit.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/sdl/sdl_window.h"

namespace velmora {
namespace {

constexpr uint32_t kRed = 0xFFFF0000;
constexpr uint32_t kBlue = 0xFF0000FF;
constexpr uint32_t kGreen = 0xFF00FF00;
constexpr uint32_t kBlack = 0xFF000000;

using EPath = CSdlWindow::EPresentPath;

class SdlPresentTest : public ::testing::TestWithParam<EPath> {
 protected:
  void SetUp() override {
    // Reading the picture back is exact only with SDL's own renderer.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (!m_platform.HasDisplay()) GTEST_SKIP() << "no video driver";
    m_window = m_platform.CreateWindow();
    Sdl()->SetPresentPath(GetParam());
    CWindowPlacement placement;
    placement.clientWidth = 320;
    placement.clientHeight = 240;
    placement.resizable = true;
    if (m_window->GetScreenWidth() < 400 || m_window->GetScreenHeight() < 240) {
      GTEST_SKIP() << "desktop too small";
    }
    ASSERT_FALSE(m_window->Create(placement, "Velmora"));
    // Left half red, right half blue, 160 x 120.
    for (int32_t y = 0; y < 120; ++y) {
      for (int32_t x = 0; x < 160; ++x) m_frame.push_back(x < 80 ? kRed : kBlue);
    }
  }

  CScreenFit Fit() {
    int32_t width = 0, height = 0;
    m_window->GetDrawableSize(width, height);
    return CScreenFit::Compute(width, height, 160, 120, false);
  }

  CSdlWindow* Sdl() { return static_cast<CSdlWindow*>(m_window.get()); }

  uint32_t At(const std::vector<uint32_t>& pixels, int32_t width, int32_t x, int32_t y) {
    return pixels[static_cast<size_t>(y) * width + x];
  }

  CSdlPlatform m_platform;
  std::unique_ptr<IWindow> m_window;
  std::vector<uint32_t> m_frame;
};

TEST_P(SdlPresentTest, PictureIsScaledToTheWindow) {
  m_window->Present({m_frame.data(), 160, 120}, Fit());
  std::vector<uint32_t> pixels;
  int32_t width = 0, height = 0;
  auto* sdl = static_cast<CSdlWindow*>(m_window.get());
  ASSERT_TRUE(sdl->ReadBack(pixels, width, height));
  ASSERT_EQ(width, 320);
  ASSERT_EQ(height, 240);
  EXPECT_EQ(At(pixels, width, 0, 0), kRed);
  EXPECT_EQ(At(pixels, width, 159, 239), kRed);
  EXPECT_EQ(At(pixels, width, 160, 0), kBlue);
  EXPECT_EQ(At(pixels, width, 319, 239), kBlue);
}

TEST_P(SdlPresentTest, WiderWindowGetsSideBarsWithTheSidePicture) {
  CWindowPlacement placement = m_window->GetPlacement();
  placement.clientWidth = 400;
  m_window->SetPlacement(placement);
  std::vector<uint32_t> side(4 * 4, kGreen);
  m_window->SetSidePicture({side.data(), 4, 4});
  const CScreenFit fit = Fit();
  ASSERT_EQ(fit.bars, CScreenFit::EBars::kLeftRight);
  ASSERT_EQ(fit.bar_size, 40);
  m_window->Present({m_frame.data(), 160, 120}, fit);

  std::vector<uint32_t> pixels;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(static_cast<CSdlWindow*>(m_window.get())->ReadBack(pixels, width, height));
  ASSERT_EQ(width, 400);
  EXPECT_EQ(At(pixels, width, 0, 0), kGreen);
  EXPECT_EQ(At(pixels, width, 39, 239), kGreen);
  EXPECT_EQ(At(pixels, width, 40, 0), kRed);
  EXPECT_EQ(At(pixels, width, 359, 100), kBlue);
  EXPECT_EQ(At(pixels, width, 360, 0), kGreen);
  EXPECT_EQ(At(pixels, width, 399, 239), kGreen);

  // Without a side picture the bars are black.
  m_window->SetSidePicture({});
  m_window->Present({m_frame.data(), 160, 120}, fit);
  ASSERT_TRUE(static_cast<CSdlWindow*>(m_window.get())->ReadBack(pixels, width, height));
  EXPECT_EQ(At(pixels, width, 0, 0), kBlack);
  EXPECT_EQ(At(pixels, width, 399, 0), kBlack);
  EXPECT_EQ(At(pixels, width, 200, 120), kBlue);
}

// A game larger than the desktop: the window gets the largest size of the
// game's aspect that fits in the usable area, and the game picture, composed
// at its own size, is shown scaled down into it.
TEST_P(SdlPresentTest, GameLargerThanTheDesktopGetsAFittedWindowAndIsScaledDown) {
  IWindow* window = m_window.get();
  constexpr int32_t kGameWidth = 2560, kGameHeight = 1440;
  SDL_Rect usable{};
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0) << SDL_GetError();
  if (usable.w >= kGameWidth && usable.h >= kGameHeight) GTEST_SKIP() << "desktop too large";
  CWindowPlacement placement;
  placement.clientWidth = kGameWidth;
  placement.clientHeight = kGameHeight;
  ASSERT_FALSE(window->Create(placement, "Velmora"));
  const CWindowPlacement opened = window->GetPlacement();
  EXPECT_LE(opened.clientWidth, usable.w);
  EXPECT_LE(opened.clientHeight, usable.h);
  // Fills the usable area on one axis, keeping 16:9 to the pixel.
  EXPECT_TRUE(opened.clientWidth == usable.w || opened.clientHeight == usable.h)
      << opened.clientWidth << "x" << opened.clientHeight;
  EXPECT_LE(std::abs(opened.clientWidth * 9 - opened.clientHeight * 16), 8)
      << opened.clientWidth << "x" << opened.clientHeight;

  // Left half red, right half blue, at the game's size.
  std::vector<uint32_t> frame(static_cast<size_t>(kGameWidth) * kGameHeight);
  for (size_t i = 0; i < frame.size(); ++i) {
    frame[i] = static_cast<int32_t>(i % kGameWidth) < kGameWidth / 2 ? kRed : kBlue;
  }
  int32_t drawable_width = 0, drawable_height = 0;
  window->GetDrawableSize(drawable_width, drawable_height);
  const CScreenFit fit =
      CScreenFit::Compute(drawable_width, drawable_height, kGameWidth, kGameHeight, false);
  EXPECT_LT(fit.scale, 1.0f);
  window->Present({frame.data(), kGameWidth, kGameHeight}, fit);
  std::vector<uint32_t> pixels;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(static_cast<CSdlWindow*>(window)->ReadBack(pixels, width, height));
  ASSERT_EQ(width, drawable_width);
  ASSERT_EQ(height, drawable_height);
  const auto at = [&](int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; };
  EXPECT_EQ(at(0, 0), kRed);
  EXPECT_EQ(at(width / 2 - 3, height - 1), kRed);
  EXPECT_EQ(at(width / 2 + 3, 0), kBlue);
  EXPECT_EQ(at(width - 1, height - 1), kBlue);
}

INSTANTIATE_TEST_SUITE_P(Paths, SdlPresentTest,
                         ::testing::Values(EPath::kRenderer, EPath::kSurface),
                         [](const ::testing::TestParamInfo<EPath>& test_info) {
                           return test_info.param == EPath::kRenderer ? "Renderer" : "Surface";
                         });

// Through the window's buffer at a one-to-one fit, a present sends only the
// box around what changed since the last one, and nothing when nothing did.
class SdlSurfaceUpdateTest : public SdlPresentTest {};

TEST_P(SdlSurfaceUpdateTest, OnlyTheChangedBoxIsSent) {
  using CArea = CSdlSurfacePresenter::CArea;
  std::vector<uint32_t> frame(320 * 240, kRed);
  const CScreenFit fit = CScreenFit::Compute(320, 240, 320, 240, false);
  m_window->Present({frame.data(), 320, 240}, fit);
  ASSERT_TRUE(Sdl()->PresentsThroughSurface());
  EXPECT_EQ(Sdl()->GetLastSurfaceUpdate(), (CArea{0, 0, 320, 240}));

  m_window->Present({frame.data(), 320, 240}, fit);
  EXPECT_EQ(Sdl()->GetLastSurfaceUpdate(), CArea{});

  // Two changes: the box spans both, to the pixel.
  frame[20 * 320 + 10] = kBlue;
  frame[22 * 320 + 13] = kGreen;
  m_window->Present({frame.data(), 320, 240}, fit);
  EXPECT_EQ(Sdl()->GetLastSurfaceUpdate(), (CArea{10, 20, 4, 3}));
  std::vector<uint32_t> pixels;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(Sdl()->ReadBack(pixels, width, height));
  ASSERT_EQ(width, 320);
  EXPECT_EQ(At(pixels, width, 10, 20), kBlue);
  EXPECT_EQ(At(pixels, width, 13, 22), kGreen);
  EXPECT_EQ(At(pixels, width, 11, 21), kRed);

  // A new side picture or another fit sends the whole window again.
  std::vector<uint32_t> side(4, kGreen);
  m_window->SetSidePicture({side.data(), 2, 2});
  m_window->Present({frame.data(), 320, 240}, fit);
  EXPECT_EQ(Sdl()->GetLastSurfaceUpdate(), (CArea{0, 0, 320, 240}));
  std::vector<uint32_t> half(160 * 120, kBlue);
  m_window->Present({half.data(), 160, 120}, Fit());
  EXPECT_EQ(Sdl()->GetLastSurfaceUpdate(), (CArea{0, 0, 320, 240}));
  ASSERT_TRUE(Sdl()->ReadBack(pixels, width, height));
  EXPECT_EQ(At(pixels, width, 319, 239), kBlue);
}

// Where SDL's renderer would draw in software, pictures go through the
// window's buffer.
TEST_P(SdlSurfaceUpdateTest, ASoftwareRendererIsPassedOver) {
  m_window->Present({m_frame.data(), 160, 120}, Fit());
  EXPECT_TRUE(Sdl()->PresentsThroughSurface());
  std::vector<uint32_t> pixels;
  int32_t width = 0, height = 0;
  ASSERT_TRUE(Sdl()->ReadBack(pixels, width, height));
  EXPECT_EQ(At(pixels, width, 0, 0), kRed);
  EXPECT_EQ(At(pixels, width, 319, 239), kBlue);
}

INSTANTIATE_TEST_SUITE_P(Auto, SdlSurfaceUpdateTest, ::testing::Values(EPath::kAuto),
                         [](const ::testing::TestParamInfo<EPath>&) { return "Auto"; });

}  // namespace
}  // namespace velmora
