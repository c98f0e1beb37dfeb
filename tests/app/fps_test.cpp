#include "app/fps.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/clock.h"

namespace velmora {
namespace {

// A clock that moves only when slept on or when a frame's work is simulated.
class CFakeClock final : public IClock {
 public:
  uint32_t GetMilliseconds() override { return m_now; }
  void Sleep(uint32_t milliseconds) override {
    m_now += milliseconds;
    m_slept.push_back(milliseconds);
  }
  uint32_t m_now = 5000;
  std::vector<uint32_t> m_slept;
};

TEST(Fps, SleepsOncePerFrameToKeepSixtyFramesASecond) {
  CFakeClock clock;
  CFps fps;
  fps.Wait(clock);  // the first frame sets the reference
  EXPECT_FALSE(fps.IsSkipRender());
  for (int frame = 0; frame < 60; ++frame) {
    clock.m_now += 2;  // the frame's own work
    fps.Wait(clock);
    EXPECT_FALSE(fps.IsSkipRender());
  }
  // 60 frames of 16.67 ms: one second, give or take the last millisecond.
  EXPECT_NEAR(static_cast<double>(clock.m_now - 5000), 1000.0, 1.0);
  EXPECT_EQ(clock.m_slept.size(), 60u);
}

TEST(Fps, ASlowFrameIsCaughtUpByUpdatesWithoutDrawing) {
  CFakeClock clock;
  CFps fps;
  fps.Wait(clock);
  clock.m_now += 40;  // a frame that took 40 ms
  std::vector<bool> skipped;
  for (int frame = 0; frame < 4; ++frame) {
    fps.Wait(clock);
    skipped.push_back(fps.IsSkipRender());
    clock.m_now += 1;
  }
  // 40 ms is two periods and a bit: two updates are not drawn, then the
  // schedule is met again.
  EXPECT_EQ(skipped, (std::vector<bool>{true, true, false, false}));
}

TEST(Fps, AStallOfASecondRestartsTheSchedule) {
  CFakeClock clock;
  CFps fps;
  fps.Wait(clock);
  clock.m_now += 1500;
  fps.Wait(clock);
  EXPECT_FALSE(fps.IsSkipRender());
  EXPECT_TRUE(clock.m_slept.empty());
  clock.m_now += 1;
  fps.Wait(clock);
  EXPECT_FALSE(fps.IsSkipRender());
  ASSERT_EQ(clock.m_slept.size(), 1u);
  EXPECT_EQ(clock.m_slept[0], 15u);
}

TEST(Fps, NoWaitNeverSleepsNorSkipsDrawing) {
  CFakeClock clock;
  CFps fps;
  fps.SetNoWait(true);
  for (int frame = 0; frame < 10; ++frame) {
    fps.Wait(clock);
    EXPECT_FALSE(fps.IsSkipRender());
    EXPECT_EQ(fps.GetNow(), clock.m_now);
  }
  EXPECT_TRUE(clock.m_slept.empty());
}

}  // namespace
}  // namespace velmora
