// TTween at given frames: delays, loops, yoyos, late frames, completion.

#include "animation/typed_tween.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "animation/easing.h"

namespace velmora {
namespace {

// A float property with the values written into it and the completions.
struct Probe {
  // Every value the setter received, in order.
  std::vector<float> writes;
  int finished = 0;

  // With nothing written this returns a fallback that no frame in these tests expects.
  float Last() const { return writes.empty() ? -12345.0f : writes.back(); }
  // The tween is returned by value, but its callbacks capture this Probe, which must outlive it.
  TTween<float> Make(double from, double to, uint32_t duration) {
    TTween<float> tween(from, to, duration, [this](float value) { writes.push_back(value); });
    tween.SetOnFinish([this] { ++finished; });
    return tween;
  }
};

struct Frame {
  uint32_t now;
  float value;
  bool done;
};

// After each frame this checks Advance's answer and the last value written, so a frame that writes
// nothing is checked against the earlier value.
void Play(TTween<float>& tween, Probe& probe, const std::vector<Frame>& frames) {
  for (const Frame& frame : frames) {
    EXPECT_EQ(tween.Advance(frame.now), frame.done) << "at " << frame.now;
    EXPECT_FLOAT_EQ(probe.Last(), frame.value) << "at " << frame.now;
  }
}

TEST(TweenTest, LinearFadeReachesHalfwayAtHalfTime) {
  Probe probe;
  TTween<float> tween = probe.Make(0.0, 1.0, 1000);
  // The first Advance at 5000 starts the clock: 500 of 1000 ms gives 0.5, and 999 ms gives 0.999.
  Play(tween, probe, {{5000, 0.0f, false}, {5500, 0.5f, false}, {5999, 0.999f, false}});
  EXPECT_EQ(probe.finished, 0);
  Play(tween, probe, {{6000, 1.0f, true}});
  EXPECT_EQ(probe.finished, 1);
  // Finished tweens answer true and write nothing more.
  const size_t writes = probe.writes.size();
  EXPECT_TRUE(tween.Advance(7000));
  EXPECT_EQ(probe.writes.size(), writes);
  EXPECT_EQ(probe.finished, 1);
}

TEST(TweenTest, DelayHoldsTheStartValue) {
  Probe probe;
  TTween<float> tween = probe.Make(10.0, 20.0, 100);
  tween.SetDelay(500);
  // The delay counts from the first frame at 1000, so the run starts at 1500; 50 ms into 100 gives
  // 10 + 10 × 0.5 = 15.
  Play(tween, probe,
       {{1000, 10.0f, false},
        {1300, 10.0f, false},
        {1500, 10.0f, false},
        {1550, 15.0f, false},
        {1600, 20.0f, true}});
}

TEST(TweenTest, ClockStartingAtZero) {
  Probe probe;
  // A first frame at 0 still starts the clock; after that each value equals the elapsed
  // milliseconds.
  TTween<float> tween = probe.Make(0.0, 100.0, 100);
  Play(tween, probe,
       {{0, 0.0f, false}, {16, 16.0f, false}, {32, 32.0f, false}, {100, 100.0f, true}});
}

TEST(TweenTest, LoopsReplayFromTheStart) {
  Probe probe;
  TTween<float> tween = probe.Make(0.0, 100.0, 100);
  // SetLoops(2) replays twice after the first run; the end at 100 writes the new run's start 0,
  // and only the last run's end at 300 writes 100.
  tween.SetLoops(2);
  // Three runs in all; each frame lands exactly on a run's end.
  Play(tween, probe,
       {{0, 0.0f, false},
        {50, 50.0f, false},
        {100, 0.0f, false},
        {150, 50.0f, false},
        {200, 0.0f, false},
        {250, 50.0f, false},
        {300, 100.0f, true}});
  EXPECT_EQ(probe.finished, 1);
}

TEST(TweenTest, LateFrameCarriesIntoTheNextRun) {
  Probe probe;
  TTween<float> tween = probe.Make(0.0, 100.0, 100);
  // At 180 the run that began at 100 is 80 in; 350 is 150 past that run's end at 200, so a run
  // starts afresh at 350 and is 10 in at 360.
  tween.SetLoops(-1);
  // 30 ms after the end the next run is 30 ms in; a frame late by a whole
  // run or more starts the next run afresh.
  Play(tween, probe,
       {{0, 0.0f, false},
        {130, 30.0f, false},
        {180, 80.0f, false},
        {350, 0.0f, false},
        {360, 10.0f, false}});
  EXPECT_EQ(probe.finished, 0);
}

TEST(TweenTest, LoopDelayPausesAtTheStartValue) {
  Probe probe;
  TTween<float> tween = probe.Make(0.0, 100.0, 100);
  tween.SetLoops(1);
  // After the run ends at 100 the value holds the start 0 for 50 ms; the replay begins at 150, so
  // 200 gives 50 and 250 ends at 100.
  tween.SetLoopDelay(50);
  Play(tween, probe,
       {{0, 0.0f, false},
        {100, 0.0f, false},
        {140, 0.0f, false},
        {150, 0.0f, false},
        {200, 50.0f, false},
        {250, 100.0f, true}});
}

TEST(TweenTest, YoyoRunsBackAndEndsAtTheStart) {
  Probe probe;
  TTween<float> tween = probe.Make(0.0, 100.0, 100);
  // One yoyo adds a run back after the run forward, so the final value is the start, 0.
  tween.SetLoops(0, 1);
  EXPECT_FLOAT_EQ(tween.GetFinalValue(), 0.0f);
  // At 100 the end value 100 is written and the direction turns; 25 ms back gives 100 − 25 = 75.
  Play(tween, probe,
       {{0, 0.0f, false}, {60, 60.0f, false}, {100, 100.0f, false}, {125, 75.0f, false}});
  EXPECT_TRUE(tween.IsReversed());
  Play(tween, probe, {{200, 0.0f, true}});
  EXPECT_EQ(probe.finished, 1);
}

TEST(TweenTest, EndlessYoyoKeepsTurning) {
  Probe probe;
  TTween<float> tween = probe.Make(0.0, 100.0, 100);
  // The endless yoyo turns every 100 ms: 125 is 25 ms back (75), 225 is 25 ms forward (25), and
  // 325 is 25 ms back again (75).
  tween.SetLoops(0, -1);
  Play(tween, probe,
       {{0, 0.0f, false}, {125, 75.0f, false}, {225, 25.0f, false}, {325, 75.0f, false}});
  // Finishing an endless tween ends the run under way.
  EXPECT_FLOAT_EQ(tween.GetFinalValue(), 0.0f);
}

TEST(TweenTest, ZeroDurationEndsAtTheFirstFrameAfterTheDelay) {
  Probe probe;
  TTween<float> tween = probe.Make(3.0, 7.0, 0);
  // The zero-length run starts at 120, after the 20 ms delay from 100, and ends at the next frame,
  // 136, with 7.
  tween.SetDelay(20);
  Play(tween, probe, {{100, 3.0f, false}, {120, 3.0f, false}, {136, 7.0f, true}});

  // Endless loops of nothing still end every frame's work.
  Probe loops;
  TTween<float> endless = loops.Make(3.0, 7.0, 0);
  endless.SetLoops(-1);
  // Each frame answers false, since endless loops never run out.
  for (uint32_t now = 0; now < 100; now += 16) EXPECT_FALSE(endless.Advance(now));
}

TEST(TweenTest, EasedValuesReachTheProperty) {
  Probe probe;
  TTween<float> tween = probe.Make(100.0, 300.0, 1000);
  tween.SetEasing(kEaseOutBounce);
  // 250 of 1000 ms is 0.25, and 194.53125 = 100 + 200 × 0.47265625, the eased fraction.
  Play(tween, probe, {{0, 100.0f, false}, {250, 194.53125f, false}});
  TTween<float> back = probe.Make(0.0, 100.0, 1000);
  // The second argument goes with the easing; at 0.3 the fraction is −0.162, so the value
  // overshoots below the start to −16.2.
  back.SetEasing(kEaseInBack, 3.0);
  Play(back, probe, {{0, 0.0f, false}, {300, -16.2f, false}});
}

TEST(TweenTest, IntegerTweensTruncateTowardZero) {
  std::vector<int> writes;
  // 333 of 1000 ms toward −1000 gives −333.0 exactly, and 500 gives −500.
  TTween<int> tween(0.0, -1000.0, 1000, [&](int value) { writes.push_back(value); });
  tween.Advance(0);
  tween.Advance(333);  // -333.0
  tween.Advance(500);
  TTween<int> rising(0.0, 10.0, 3, [&](int value) { writes.push_back(value); });
  rising.Advance(0);
  // 10 × 2/3 = 6.67 is cut to 6, not rounded to 7.
  rising.Advance(2);  // 6.67
  EXPECT_EQ(writes, (std::vector<int>{0, -333, -500, 0, 6}));
}

TEST(TweenTest, FinishJumpsToTheEndOnce) {
  struct Case {
    int32_t loops, yoyos;
    float final_value;
  };
  // Loops still end at 100; one yoyo ends back at 0 and two end forward at 100; an endless yoyo
  // finishes the forward run under way at 400 ms; endless loops end at 100.
  for (const Case& c : {Case{0, 0, 100.0f}, Case{2, 0, 100.0f}, Case{0, 1, 0.0f},
                        Case{0, 2, 100.0f}, Case{0, -1, 100.0f}, Case{-1, 0, 100.0f}}) {
    Probe probe;
    TTween<float> tween = probe.Make(0.0, 100.0, 1000);
    tween.SetLoops(c.loops, c.yoyos);
    tween.Advance(0);
    tween.Advance(400);
    tween.Finish();
    EXPECT_FLOAT_EQ(probe.Last(), c.final_value) << c.loops << " " << c.yoyos;
    EXPECT_EQ(probe.finished, 1);
    EXPECT_TRUE(tween.IsFinished());
    // A second Finish runs no second completion, and later frames answer true.
    tween.Finish();
    EXPECT_EQ(probe.finished, 1);
    EXPECT_TRUE(tween.Advance(2000));
  }
}

TEST(TweenTest, StopKeepsTheValueAndRunsNothing) {
  Probe probe;
  TTween<float> tween = probe.Make(0.0, 100.0, 1000);
  tween.Advance(0);
  tween.Advance(400);
  // Stop keeps the value at 400 of 1000 ms, 40, and marks the tween finished without a completion.
  tween.Stop();
  EXPECT_TRUE(tween.IsFinished());
  // A Finish after Stop neither writes 100 nor runs the completion.
  tween.Finish();
  EXPECT_TRUE(tween.Advance(500));
  EXPECT_FLOAT_EQ(probe.Last(), 40.0f);
  EXPECT_EQ(probe.finished, 0);
}

TEST(TweenTest, CompletionMayFinishItsOwnTween) {
  Probe probe;
  TTween<float> tween = probe.Make(0.0, 1.0, 10);
  // This completion replaces Make's and calls Finish on the tween that is running it; the count
  // shows it still runs only once.
  tween.SetOnFinish([&] {
    ++probe.finished;
    tween.Finish();
  });
  tween.Advance(0);
  EXPECT_TRUE(tween.Advance(10));
  EXPECT_EQ(probe.finished, 1);
}

}  // namespace
}  // namespace velmora
