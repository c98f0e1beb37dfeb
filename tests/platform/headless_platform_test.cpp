/*
 * Checks the headless platform: a clock that moves only when told, an event queue read back in
 * push order, message boxes printed to a stream, and window placement worked out against a virtual
 * desktop. The desktop size and an optional growing mode come from the platform's constructor.
 * Create reports success as false and failure as true, which the window tests rely on throughout.
 */
#include "platform/headless/headless_platform.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/headless/headless_window.h"

namespace velmora {
namespace {

TEST(HeadlessClock, MovesOnlyWhenAdvancedAndSleepAdvances) {
  CHeadlessClock clock(100);
  EXPECT_EQ(clock.GetMilliseconds(), 100u);
  EXPECT_EQ(clock.GetMilliseconds(), 100u);
  // Sleep advances the clock by the amount asked instead of waiting.
  clock.Advance(16);
  EXPECT_EQ(clock.GetMilliseconds(), 116u);
  clock.Sleep(17);
  EXPECT_EQ(clock.GetMilliseconds(), 133u);
  // Wraps like the system's 32-bit millisecond count.
  clock.Set(0xFFFFFFF0u);
  clock.Advance(0x20);
  // 0xFFFFFFF0 + 0x20 is 0x100000010, and keeping the low 32 bits leaves 0x10.
  EXPECT_EQ(clock.GetMilliseconds(), 0x10u);
}

TEST(HeadlessPlatform, EventsComeOutInOrderAndPollNeverBlocks) {
  CHeadlessPlatform platform;
  CEvent event;
  // An empty queue gives false at once rather than blocking. Events pushed through GetEventQueue
  // come out of GetEvents.
  EXPECT_FALSE(platform.GetEvents().PollEvent(event));
  CEvent key;
  key.type = EEventType::kKeyDown;
  key.key = vk::kReturn;
  platform.GetEventQueue().Push(key);
  CEvent close;
  close.type = EEventType::kCloseRequested;
  platform.GetEventQueue().Push(close);
  ASSERT_TRUE(platform.GetEvents().PollEvent(event));
  EXPECT_EQ(event.type, EEventType::kKeyDown);
  EXPECT_EQ(event.key, vk::kReturn);
  ASSERT_TRUE(platform.GetEvents().PollEvent(event));
  EXPECT_EQ(event.type, EEventType::kCloseRequested);
  EXPECT_FALSE(platform.GetEvents().PollEvent(event));
}

TEST(HeadlessPlatform, MessageBoxGoesToTheStream) {
  std::ostringstream out;
  CHeadlessPlatform platform(out);
  EXPECT_FALSE(platform.HasDisplay());
  EXPECT_FALSE(
      platform.GetMessageBox().Show("起動エラー", "line one\nline two\n", EMessageBoxIcon::kError));
  platform.GetMessageBox().Show("", "title only", EMessageBoxIcon::kNone);
  // A non-empty title is printed first with ":" and a newline, and an empty one is left out. A
  // text that already ends in a newline is printed as is, while "title only" gets one added.
  EXPECT_EQ(out.str(), "起動エラー:\nline one\nline two\ntitle only\n");
}

TEST(HeadlessWindow, CentresFitsAndRemembersItsState) {
  CHeadlessPlatform platform(std::cerr, 1366, 768);
  std::unique_ptr<IWindow> window = platform.CreateWindow();
  CWindowPlacement placement;
  placement.clientWidth = 800;
  placement.clientHeight = 600;
  ASSERT_FALSE(window->Create(placement, "Demo"));
  EXPECT_TRUE(window->IsOpen());
  // Centred: (1366 - 800) / 2 = 283 and (768 - 600) / 2 = 84.
  EXPECT_EQ(window->GetPlacement().x, (1366 - 800) / 2);
  EXPECT_EQ(window->GetPlacement().y, (768 - 600) / 2);
  EXPECT_EQ(static_cast<CHeadlessWindow&>(*window).GetTitle(), "Demo");

  window->SetFullScreen(true);
  EXPECT_TRUE(window->IsFullScreen());
  window->ToggleMinimized();
  EXPECT_TRUE(window->IsMinimized());
  window->ShowCursor(false);
  EXPECT_FALSE(window->IsCursorShown());
  window->Destroy();
  // Destroy also clears the full-screen and minimized states.
  EXPECT_FALSE(window->IsOpen());
  EXPECT_FALSE(window->IsFullScreen());
  EXPECT_FALSE(window->IsMinimized());

  // Larger than the desktop: as large as fits with the same aspect, placed
  // at the edge of the axis that limits it and centred on the other.
  placement.clientWidth = 1920;
  placement.clientHeight = 1080;
  ASSERT_FALSE(window->Create(placement, "Demo"));
  // Height limits here: 1920 × 768 / 1080 = 1365.3 gives 1365. Centring the width gives (1366 -
  // 1365) / 2 = 0.
  EXPECT_EQ(window->GetPlacement().clientWidth, 1365);
  EXPECT_EQ(window->GetPlacement().clientHeight, 768);
  EXPECT_EQ(window->GetPlacement().x, 0);
  EXPECT_EQ(window->GetPlacement().y, 0);
  int32_t width = 0, height = 0;
  window->GetDrawableSize(width, height);
  // The drawable size equals the fitted client size.
  EXPECT_EQ(width, 1365);
  EXPECT_EQ(height, 768);
  placement.clientWidth = 600;
  placement.clientHeight = 1000;
  ASSERT_FALSE(window->Create(placement, "Demo"));
  // Width limits here: 600 × 768 / 1000 = 460.8 gives 461, so sizes are rounded to the nearest
  // pixel rather than truncated. x is (1366 - 461) / 2 = 452.
  EXPECT_EQ(window->GetPlacement().clientWidth, 461);
  EXPECT_EQ(window->GetPlacement().clientHeight, 768);
  EXPECT_EQ(window->GetPlacement().x, (1366 - 461) / 2);

  // Empty: creation fails.
  placement.clientWidth = 0;
  placement.clientHeight = 600;
  // A zero width makes Create fail and leaves the window closed.
  EXPECT_TRUE(window->Create(placement, "Demo"));
  EXPECT_FALSE(window->IsOpen());
}

// The program's headless desktop: at least the game's size, so a game made
// for a larger screen keeps its size; smaller games are centred on the
// usual desktop.
TEST(HeadlessWindow, DesktopThatFitsTheGameGrowsToIt) {
  // The fourth argument turns on the growing desktop. Each axis becomes the larger of the
  // desktop's and the game's, so 2560 × 1440 keeps its size at 0, 0.
  CHeadlessPlatform platform(std::cerr, 1920, 1080, true);
  std::unique_ptr<IWindow> window = platform.CreateWindow();
  CWindowPlacement placement;
  placement.clientWidth = 2560;
  placement.clientHeight = 1440;
  ASSERT_FALSE(window->Create(placement, "Large"));
  EXPECT_EQ(window->GetPlacement().clientWidth, 2560);
  EXPECT_EQ(window->GetPlacement().clientHeight, 1440);
  EXPECT_EQ(window->GetPlacement().x, 0);
  EXPECT_EQ(window->GetPlacement().y, 0);
  EXPECT_EQ(window->GetScreenWidth(), 2560);
  EXPECT_EQ(window->GetScreenHeight(), 1440);

  std::unique_ptr<IWindow> small = platform.CreateWindow();
  placement.clientWidth = 800;
  placement.clientHeight = 2000;
  ASSERT_FALSE(small->Create(placement, "Tall"));
  EXPECT_EQ(small->GetPlacement().clientWidth, 800);
  EXPECT_EQ(small->GetPlacement().clientHeight, 2000);
  EXPECT_EQ(small->GetPlacement().x, (1920 - 800) / 2);
  // The first window's larger desktop does not carry over. Only the height grows, to 2000, and the
  // width stays 1920 with x = (1920 - 800) / 2 = 560.
  EXPECT_EQ(small->GetScreenWidth(), 1920);
  EXPECT_EQ(small->GetScreenHeight(), 2000);
}

}  // namespace
}  // namespace velmora
