/*
 * Tests the touch layer in two parts. CMultiTouchBase is driven through a subclass that turns each
 * gesture hook into a word, so the tests compare the hook sequence after timed downs, moves, ups
 * and Update calls: flicks by direction, speed and threshold, fingers grouped by down time, long
 * press, the finger cap and the history cap. A fixture then attaches a CVelmoraTouch to a
 * CVelmoraInput over a fake device and steps both each frame, checking the button, pointer and
 * keys the gestures produce.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "input/input_device.h"
#include "input/multi_touch_base.h"
#include "input/velmora_input.h"
#include "input/velmora_touch.h"

namespace velmora {
namespace {

// Records the gesture hooks as words: "down1", "move", "up2", "long",
// "flick3@x,y".
class CRecordingTouch final : public CMultiTouchBase {
 public:
  std::vector<std::string> calls;

 protected:
  void OnTouchDown(int32_t count) override { calls.push_back("down" + std::to_string(count)); }
  void OnLongPress() override { calls.emplace_back("long"); }
  void OnTouchMove() override { calls.emplace_back("move"); }
  void OnTouchUp(int32_t count) override { calls.push_back("up" + std::to_string(count)); }
  void OnFlick(int32_t direction, TInputPoint<int32_t> start) override {
    calls.push_back("flick" + std::to_string(direction) + "@" + std::to_string(start.x) + "," +
                    std::to_string(start.y));
  }
};

using Calls = std::vector<std::string>;

TEST(MultiTouchBaseTest, SwipesFlickInTheirDirectionWithoutAnUp) {
  struct Case {
    TInputPoint<int32_t> to;
    // Lifting at 400 ms still flicks while 501 is too slow; the down is at 0.
    uint32_t lift_time;
    // Threshold -1 turns flicks off and 0 lets a one-pixel move flick; with 40, a move of exactly
    // 40 pixels does not flick.
    int32_t threshold;
    Calls want;
  };
  // From (100, 100) through one move; the lift's own point is ignored.
  const Case cases[] = {
      {{150, 110}, 400, 40, {"down1", "move", "flick1@100,100"}},
      {{50, 90}, 400, 40, {"down1", "move", "flick3@100,100"}},
      {{110, 141}, 400, 40, {"down1", "move", "flick2@100,100"}},
      {{90, 50}, 400, 40, {"down1", "move", "flick0@100,100"}},
      {{140, 100}, 400, 40, {"down1", "move", "up1"}},        // not beyond the threshold
      {{150, 100}, 501, 40, {"down1", "move", "up1"}},        // too slow
      {{150, 100}, 400, -1, {"down1", "move", "up1"}},        // flicks off
      {{101, 100}, 400, 0, {"down1", "move", "flick1@100,100"}},  // any move
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.to.x << "," << c.to.y << " at " << c.lift_time);
    CRecordingTouch touch;
    touch.SetFlickThreshold(c.threshold);
    touch.TouchDown(7, {100, 100}, 0);
    touch.TouchMove(7, {100, 100}, 10);
    touch.TouchMove(7, c.to, 20);
    // A flick replaces the up, so the flick cases hold no up1; in every case the finger is
    // released.
    touch.TouchUp(7, {999, 999}, c.lift_time);
    // The first move's own record is the oldest position: (100, 100).
    Calls want = c.want;
    // Both TouchMove calls fire OnTouchMove, even the first one to the unchanged point (100, 100),
    // so a second "move" goes right after down1.
    want.insert(want.begin() + 1, "move");
    EXPECT_EQ(touch.calls, want);
    EXPECT_EQ(touch.GetTouchCount(), 0);
  }
}

TEST(MultiTouchBaseTest, FingersCountTogetherOnlyWithinHalfASecond) {
  CRecordingTouch together;
  together.TouchDown(1, {10, 10}, 1000);
  // Each finger lands under 500 ms after the previous one (499, then 499 again), so all three
  // count together though the third is 998 ms after the first.
  together.TouchDown(2, {20, 20}, 1499);
  together.TouchDown(3, {30, 30}, 1998);
  EXPECT_EQ(together.GetSinglePoint(), (TInputPoint<int32_t>{-1, -1}));
  together.TouchUp(1, {}, 2100);
  together.TouchUp(3, {}, 2100);
  together.TouchUp(2, {}, 2100);
  EXPECT_EQ(together.calls, (Calls{"down1", "down2", "down3", "up3"}));

  CRecordingTouch late;
  late.TouchDown(1, {10, 10}, 1000);
  // Exactly 500 ms after the first finger is too late: finger 2 is tracked but makes no down2.
  late.TouchDown(2, {20, 20}, 1500);
  late.TouchUp(1, {}, 1600);
  // No up while finger 2 is still down; once it lifts, the up reports a count of 1.
  EXPECT_EQ(late.calls, (Calls{"down1"}));
  late.TouchUp(2, {}, 1700);
  EXPECT_EQ(late.calls, (Calls{"down1", "up1"}));
}

TEST(MultiTouchBaseTest, LongPressNeedsAStillFingerAndEndsTheGesture) {
  CRecordingTouch touch;
  touch.SetLongPressEnabled(true);
  touch.TouchDown(4, {50, 50}, 0);
  touch.TouchMove(4, {60, 40}, 500);  // within 10 pixels on each axis
  // Down at 0 and kept still: Update at 1000 does not yet fire the long press, 1001 does.
  touch.Update(1000);
  EXPECT_EQ(touch.calls, (Calls{"down1", "move"}));
  touch.Update(1001);
  touch.Update(1200);
  touch.TouchMove(4, {300, 300}, 1300);
  touch.TouchUp(4, {}, 1400);
  EXPECT_EQ(touch.calls, (Calls{"down1", "move", "long"}));

  // A finger that strayed, or long press off, never triggers it.
  CRecordingTouch strayed;
  strayed.SetLongPressEnabled(true);
  strayed.TouchDown(4, {50, 50}, 0);
  // 11 pixels on x is outside the 10-pixel box, and coming back to the start does not bring the
  // long press back.
  strayed.TouchMove(4, {61, 50}, 100);
  strayed.TouchMove(4, {50, 50}, 200);
  strayed.Update(5000);
  CRecordingTouch off;
  off.TouchDown(4, {50, 50}, 0);
  off.Update(5000);
  EXPECT_EQ(strayed.calls, (Calls{"down1", "move", "move"}));
  EXPECT_EQ(off.calls, (Calls{"down1"}));
}

TEST(MultiTouchBaseTest, MaxTouchesIgnoresExtraFingersEntirely) {
  CRecordingTouch touch;
  touch.SetMaxTouches(1);
  touch.TouchDown(1, {1, 1}, 0);
  // With the cap at one, finger 2 is not counted and its move and up make no hooks.
  touch.TouchDown(2, {2, 2}, 10);
  EXPECT_EQ(touch.GetTouchCount(), 1);
  touch.TouchMove(2, {3, 3}, 20);
  touch.TouchUp(2, {}, 30);
  touch.TouchUp(1, {}, 40);
  EXPECT_EQ(touch.calls, (Calls{"down1", "up1"}));
}

TEST(MultiTouchBaseTest, HistoryKeepsAtMostNinetyNineSamples) {
  CRecordingTouch touch;
  touch.TouchDown(1, {0, 0}, 0);
  // Down at x 0 and 150 moves overflow the 99-sample cap; the oldest kept sample, at x 51, is what
  // the flick later reports as its start.
  for (int32_t i = 1; i <= 150; ++i) touch.TouchMove(1, {i, 0}, static_cast<uint32_t>(i));
  const CMultiTouchBase::TTouch& record = touch.GetTouches().at(1);
  EXPECT_EQ(record.history.size(), 99u);
  EXPECT_EQ(record.history.front().point.x, 51);
  // The oldest kept sample is the flick's start.
  touch.TouchUp(1, {}, 200);
  EXPECT_EQ(touch.calls.back(), "flick1@51,0");
}

// The gestures as the engine's keys.
class VelmoraTouchTest : public ::testing::Test {
 protected:
  void SetUp() override { touch.Attach(&input); }
  // One frame: the touch layer first, then the input, as the engine does.
  void Frame() {
    now += 16;
    touch.Update(now);
    input.Update(now);
  }

  // The fake device backs the input object; `input` and `touch` live for the whole test, so table
  // cases in one test share them.
  std::shared_ptr<CFakeInputDevice> device = std::make_shared<CFakeInputDevice>();
  CVelmoraInput input{device};
  CVelmoraTouch touch;
  uint32_t now = 1000;
};

TEST_F(VelmoraTouchTest, OneFingerIsTheLeftButtonAndMovesThePointer) {
  touch.Queue(CMultiTouch::EPhase::kDown, 0, {30, 40});
  Frame();
  // A finger down becomes a press of button 1 on the same frame, with the pointer at the touch
  // point.
  EXPECT_TRUE(input.isDownEdge(1));
  EXPECT_EQ(input.GetClientPointer(), (TInputPoint<int32_t>{30, 40}));
  touch.Queue(CMultiTouch::EPhase::kMove, 0, {32, 41});
  Frame();
  EXPECT_EQ(input.GetClientPointer(), (TInputPoint<int32_t>{32, 41}));
  EXPECT_TRUE(input.isDown(1));
  touch.Queue(CMultiTouch::EPhase::kUp, 0, {32, 41});
  Frame();
  EXPECT_TRUE(input.isUpEdge(1));
  // The up edge shows on the lift's frame; the button reads released from the next frame on.
  Frame();
  EXPECT_FALSE(input.isDown(1));
}

TEST_F(VelmoraTouchTest, GesturesTapTheirKeys) {
  struct Case {
    const char* name;
    int32_t key;
  };
  // Each gesture in turn; its key is pressed in one of the frames.
  const Case cases[] = {{"two fingers", 139}, {"long press", 143}, {"flick right", 152}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    touch.SetLongPressEnabled(c.key == 143);
    bool pressed = false;
    auto frame = [&] {
      Frame();
      // The key may be pushed for a single frame, so each frame ORs in isPush.
      pressed |= input.isPush(c.key);
    };
    touch.Queue(CMultiTouch::EPhase::kDown, 1, {100, 100});
    if (c.key == 139) touch.Queue(CMultiTouch::EPhase::kDown, 2, {200, 100});
    frame();
    if (c.key == 143) {
      // 70 frames of 16 ms hold the finger still for 1120 ms, past the long-press time.
      for (int i = 0; i < 70; ++i) frame();
    }
    if (c.key == 152) {
      touch.Queue(CMultiTouch::EPhase::kMove, 1, {120, 100});
      frame();
      // From x 100 to 200 in two 16 ms frames: fast and far enough to flick right.
      touch.Queue(CMultiTouch::EPhase::kMove, 1, {200, 100});
      frame();
    }
    touch.Queue(CMultiTouch::EPhase::kUp, 1, {0, 0});
    touch.Queue(CMultiTouch::EPhase::kUp, 2, {0, 0});
    frame();
    frame();
    // Three frames after the lifts let the gesture finish and its key come back up.
    frame();
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(input.isDown(1));
    EXPECT_FALSE(input.isDown(c.key));
  }
}

TEST_F(VelmoraTouchTest, DisabledTouchTracksFingersButMakesNoKeys) {
  touch.SetDisabled(true);
  touch.Queue(CMultiTouch::EPhase::kDown, 0, {30, 40});
  Frame();
  EXPECT_EQ(touch.GetTouchCount(), 1);
  EXPECT_FALSE(input.isDown(1));
}

}  // namespace
}  // namespace velmora
