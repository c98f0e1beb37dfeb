// Runs with SDL_VIDEODRIVER=dummy (scripts/test sets it): a video driver with
// windows but without a desktop to show message boxes on.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "input/key_codes.h"

namespace velmora {
namespace {

TEST(SdlPlatform, ClockMovesForwardAcrossASleep) {
  CSdlPlatform platform;
  const uint32_t before = platform.GetClock().GetMilliseconds();
  platform.GetClock().Sleep(5);
  const uint32_t after = platform.GetClock().GetMilliseconds();
  EXPECT_GE(after - before, 4u);
}

TEST(SdlPlatform, WindowPlacementTitleFullScreenAndCursor) {
  CSdlPlatform platform;
  if (!platform.HasDisplay()) GTEST_SKIP() << "no video driver";
  std::unique_ptr<IWindow> window = platform.CreateWindow();
  CWindowPlacement placement;
  placement.clientWidth = 320;
  placement.clientHeight = 240;
  if (window->GetScreenWidth() < 320 || window->GetScreenHeight() < 240) {
    GTEST_SKIP() << "desktop too small";
  }
  ASSERT_FALSE(window->Create(placement, "Velmora"));
  EXPECT_TRUE(window->IsOpen());
  EXPECT_EQ(window->GetPlacement().clientWidth, 320);
  EXPECT_EQ(window->GetPlacement().clientHeight, 240);

  placement.x = 10;
  placement.y = 20;
  placement.clientWidth = 400;
  placement.clientHeight = 300;
  placement.resizable = true;
  window->SetPlacement(placement);
  EXPECT_EQ(window->GetPlacement().clientWidth, 400);
  EXPECT_EQ(window->GetPlacement().clientHeight, 300);
  window->SetTitle("タイトル");

  window->ShowCursor(false);
  EXPECT_FALSE(window->IsCursorShown());
  window->ShowCursor(true);
  EXPECT_TRUE(window->IsCursorShown());

  window->Destroy();
  EXPECT_FALSE(window->IsOpen());
  // A window larger than the desktop is made as large as fits, keeping its
  // aspect ratio.
  const int32_t screen_width = window->GetScreenWidth();
  placement.clientWidth = screen_width * 2;
  placement.clientHeight = 10;
  ASSERT_FALSE(window->Create(placement, "Velmora"));
  EXPECT_LE(window->GetPlacement().clientWidth, screen_width);
  EXPECT_EQ(window->GetPlacement().clientHeight, 5);
}

TEST(SdlPlatform, MessageBoxFallsBackToStandardErrorWithoutADesktop) {
  // No desktop to fall back to either: the box must not block the test.
  ::unsetenv("DISPLAY");
  ::unsetenv("WAYLAND_DISPLAY");
  CSdlPlatform platform;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(platform.GetMessageBox().Show("起動エラー", "text", EMessageBoxIcon::kError));
  const std::string written = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(written, "起動エラー: text\n");
}

TEST(SdlPlatform, EventsAreTranslated) {
  CSdlPlatform platform;
  SDL_Event raw{};
  raw.type = SDL_KEYDOWN;
  raw.key.keysym.sym = SDLK_RETURN;
  raw.key.keysym.scancode = SDL_SCANCODE_RETURN;
  raw.key.keysym.mod = KMOD_LALT;
  ASSERT_EQ(SDL_PushEvent(&raw), 1);
  raw = SDL_Event{};
  raw.type = SDL_MOUSEWHEEL;
  raw.wheel.y = -1;
  ASSERT_EQ(SDL_PushEvent(&raw), 1);

  CEvent event;
  ASSERT_TRUE(platform.GetEvents().PollEvent(event));
  EXPECT_EQ(event.type, EEventType::kKeyDown);
  EXPECT_EQ(event.key, vk::kReturn);
  EXPECT_TRUE(event.alt);
  ASSERT_TRUE(platform.GetEvents().PollEvent(event));
  EXPECT_EQ(event.type, EEventType::kMouseWheel);
  EXPECT_EQ(event.wheelDelta, -120);
}

// The scancode table of the input layer is written as plain numbers; SDL's
// own constants must give the same keys.
TEST(SdlKeyMap, ScancodesMapToVirtualKeyCodes) {
  const struct {
    SDL_Scancode sdl;
    int32_t expected;
  } cases[] = {
      {SDL_SCANCODE_A, 'A'},      {SDL_SCANCODE_Z, 'Z'},          {SDL_SCANCODE_0, '0'},
      {SDL_SCANCODE_9, '9'},      {SDL_SCANCODE_F1, 0x70},        {SDL_SCANCODE_F12, 0x7B},
      {SDL_SCANCODE_ESCAPE, 0x1B}, {SDL_SCANCODE_SPACE, 0x20},    {SDL_SCANCODE_LEFT, 0x25},
      {SDL_SCANCODE_DOWN, 0x28},  {SDL_SCANCODE_RETURN, 0x0D},    {SDL_SCANCODE_KP_ENTER, 0x0D},
      {SDL_SCANCODE_RCTRL, 0xA3}, {SDL_SCANCODE_KP_0, 0x60},      {SDL_SCANCODE_CAPSLOCK, 0x14},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScancodeToVirtualKey(static_cast<int32_t>(c.sdl)), c.expected) << c.sdl;
  }
}

}  // namespace
}  // namespace velmora
