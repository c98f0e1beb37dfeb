// Runs with SDL_VIDEODRIVER=dummy (scripts/test sets it): a video driver with
// windows but without a desktop to show message boxes on.
#include "platform/sdl/sdl_platform.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sdl/sdl_key_map.h"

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
  // A window larger than the desktop is refused.
  placement.clientWidth = window->GetScreenWidth() + 1;
  EXPECT_TRUE(window->Create(placement, "Velmora"));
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

TEST(SdlKeyMap, KeysMapToVirtualKeyCodes) {
  const struct {
    int32_t sdl;
    int32_t expected;
  } cases[] = {
      {SDLK_a, 'A'},     {SDLK_z, 'Z'},     {SDLK_0, '0'},       {SDLK_9, '9'},
      {SDLK_F1, 0x70},   {SDLK_F12, 0x7B},  {SDLK_ESCAPE, 0x1B}, {SDLK_SPACE, 0x20},
      {SDLK_LEFT, 0x25}, {SDLK_DOWN, 0x28}, {SDLK_RCTRL, 0x11},  {SDLK_KP_ENTER, 0x0D},
      {SDLK_KP_0, 0x60}, {SDLK_KP_9, 0x69}, {SDLK_CAPSLOCK, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(TranslateSdlKey(c.sdl), c.expected) << c.sdl;
}

}  // namespace
}  // namespace velmora
