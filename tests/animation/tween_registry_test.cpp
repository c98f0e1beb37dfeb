// CTweenRegistry: the frame step, identifiers, and tweens that change the
// registry from their own callbacks.

#include "animation/tween_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "animation/tween_queue.h"
#include "animation/typed_tween.h"

namespace velmora {
namespace {

// Every tween made by Make counts its completion in the shared `finished`, so tests that replace a
// completion action see it missing from the count.
class TweenRegistryTest : public ::testing::Test {
 protected:
  // A float tween writing into `target`, counting completions in `finished`.
  std::unique_ptr<TTween<float>> Make(float& target, double from, double to, uint32_t duration) {
    // The setter writes through a reference, so `target` must outlive the tween.
    auto tween = std::make_unique<TTween<float>>(from, to, duration,
                                                 [&target](float value) { target = value; });
    tween->SetOnFinish([this] { ++finished; });
    return tween;
  }

  CTweenRegistry registry;
  int finished = 0;
};

TEST_F(TweenRegistryTest, FrameStepAdvancesAndDropsFinishedTweens) {
  float a = -1;
  float b = -1;
  const int32_t short_id = registry.Register(Make(a, 0, 10, 100));
  const int32_t long_id = registry.Register(Make(b, 0, 10, 1000));
  // Identifiers are positive and grow with each registration.
  EXPECT_GT(short_id, 0);
  EXPECT_GT(long_id, short_id);
  registry.Advance(0);
  // At 500 the 100 ms tween has ended at 10 and is dropped in the same step; the other is 500 of
  // 1000 ms in, so 0 + 10 × 0.5 = 5.
  registry.Advance(500);
  EXPECT_FLOAT_EQ(a, 10);
  EXPECT_FLOAT_EQ(b, 5);
  EXPECT_FALSE(registry.Contains(short_id));
  EXPECT_TRUE(registry.Contains(long_id));
  EXPECT_EQ(registry.Size(), 1u);
  EXPECT_EQ(finished, 1);
  registry.Advance(1000);
  EXPECT_EQ(registry.Size(), 0u);
  EXPECT_EQ(finished, 2);
  // A null tween is refused with 0, which no registered tween is given.
  EXPECT_EQ(registry.Register(nullptr), 0);
}

TEST_F(TweenRegistryTest, IdentifiersAreNeverReused) {
  float value = 0;
  std::vector<int32_t> ids;
  for (int i = 0; i < 3; ++i) {
    // Each zero-length tween is gone by the second frame, yet the next registration still gets a
    // new, larger id.
    ids.push_back(registry.Register(Make(value, 0, 1, 0)));
    registry.Advance(0);
    registry.Advance(1);
  }
  EXPECT_EQ(registry.Size(), 0u);
  EXPECT_LT(ids[0], ids[1]);
  EXPECT_LT(ids[1], ids[2]);
}

TEST_F(TweenRegistryTest, FinishAndStopById) {
  float a = -1;
  float b = -1;
  const int32_t a_id = registry.Register(Make(a, 0, 10, 1000));
  const int32_t b_id = registry.Register(Make(b, 0, 10, 1000));
  registry.Advance(0);
  registry.Advance(300);
  // Finishing by id writes the end value 10 and runs the completion once.
  EXPECT_TRUE(registry.FinishById(a_id));
  EXPECT_FLOAT_EQ(a, 10);
  EXPECT_EQ(finished, 1);
  // Stopping keeps the value at 300 of 1000 ms, 0 + 10 × 0.3 = 3, and runs no completion.
  EXPECT_TRUE(registry.StopById(b_id));
  EXPECT_FLOAT_EQ(b, 3);
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(registry.Size(), 0u);
  // Ended tweens are found no more.
  EXPECT_FALSE(registry.FinishById(a_id));
  EXPECT_FALSE(registry.StopById(b_id));
  EXPECT_FALSE(registry.FinishById(0));
  EXPECT_EQ(finished, 1);
}

TEST_F(TweenRegistryTest, TweensMadeDuringTheStepStartNextFrame) {
  float first = -1;
  float second = -1;
  int32_t second_id = 0;
  auto tween = Make(first, 0, 10, 100);
  // This completion replaces Make's, so it adds nothing to `finished`; it registers a second tween
  // while the step at 100 is running.
  tween->SetOnFinish([&] { second_id = registry.Register(Make(second, 50, 60, 100)); });
  registry.Register(std::move(tween));
  registry.Advance(0);
  registry.Advance(100);
  ASSERT_NE(second_id, 0);
  EXPECT_TRUE(registry.Contains(second_id));
  // The new tween is held but not advanced in the step that made it.
  EXPECT_FLOAT_EQ(second, -1);
  registry.Advance(116);
  // Its first frame is 116, which writes the start value 50; at 166, 50 ms in, it gives 50 + 10 ×
  // 0.5 = 55.
  EXPECT_FLOAT_EQ(second, 50);
  registry.Advance(166);
  EXPECT_FLOAT_EQ(second, 55);
}

TEST_F(TweenRegistryTest, TweensMadeDuringTheStepCanBeFinishedAtOnce) {
  float first = -1;
  float second = -1;
  auto tween = Make(first, 0, 10, 100);
  tween->SetOnFinish([&] {
    const int32_t id = registry.Register(Make(second, 50, 60, 100));
    // Finishing the new tween inside the step jumps it to 60 without its ever being advanced.
    EXPECT_TRUE(registry.FinishById(id));
  });
  registry.Register(std::move(tween));
  registry.Advance(0);
  registry.Advance(100);
  EXPECT_FLOAT_EQ(second, 60);
  // Only the second tween's completion counts, since the first one's was replaced.
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(registry.Size(), 0u);
}

// Completion actions that end their own tween, other tweens or all of them
// while the step runs (the sanitizers catch a tween deleted under its call).
TEST_F(TweenRegistryTest, CallbacksChangingTheRegistryDuringTheStep) {
  struct Case {
    const char* name;
    int action;  // 0 finish self, 1 stop self, 2 finish the other, 3 stop the other, 4 clear
  };
  for (const Case& c : {Case{"finish self", 0}, Case{"stop self", 1}, Case{"finish other", 2},
                        Case{"stop other", 3}, Case{"clear", 4}}) {
    SCOPED_TRACE(c.name);
    CTweenRegistry local;
    float early = -1;
    float late = -1;
    int32_t early_id = 0;
    int32_t late_id = 0;
    int early_done = 0;
    // early is registered first, so its completion runs at 100 before late is advanced in that
    // step.
    auto first = std::make_unique<TTween<float>>(0, 10, 100, [&](float v) { early = v; });
    first->SetOnFinish([&] {
      ++early_done;
      switch (c.action) {
        case 0:
          local.FinishById(early_id);
          break;
        case 1:
          local.StopById(early_id);
          break;
        case 2:
          local.FinishById(late_id);
          break;
        case 3:
          local.StopById(late_id);
          break;
        default:
          local.Clear();
          break;
      }
    });
    early_id = local.Register(std::move(first));
    late_id =
        local.Register(std::make_unique<TTween<float>>(0, 10, 1000, [&](float v) { late = v; }));
    local.Advance(0);
    local.Advance(100);
    EXPECT_EQ(early_done, 1);
    EXPECT_FLOAT_EQ(early, 10);
    EXPECT_FALSE(local.Contains(early_id));
    // Actions 2 to 4 end late; 0 and 1 only touch early, which is already ending.
    const bool late_ended = c.action >= 2;
    EXPECT_EQ(local.Contains(late_id), !late_ended);
    // Left alone, late is 100 of 1000 ms in, giving 1; finished, it jumps to 10; stopped or
    // cleared before its turn, it keeps the 0 from frame 0.
    EXPECT_FLOAT_EQ(late, c.action == 2 ? 10.0f : (c.action >= 3 ? 0.0f : 1.0f));
    // A later step checks that no ended tween lingers or is advanced again.
    local.Advance(200);
    EXPECT_EQ(local.Size(), late_ended ? 0u : 1u);
  }
}

TEST_F(TweenRegistryTest, SetterStoppingItsOwnTween) {
  float value = -1;
  int32_t id = 0;
  id = registry.Register(std::make_unique<TTween<float>>(0, 10, 100, [&](float v) {
    value = v;
    // The tween stops itself from inside its own setter: at 50 it writes 5 and is removed in that
    // same step.
    if (v >= 5) registry.StopById(id);
  }));
  registry.Advance(0);
  EXPECT_TRUE(registry.Contains(id));
  registry.Advance(50);
  EXPECT_FALSE(registry.Contains(id));
  EXPECT_EQ(registry.Size(), 0u);
  registry.Advance(60);
  // At 60 nothing more is written, so the value stays 5.
  EXPECT_FLOAT_EQ(value, 5);
}

TEST_F(TweenRegistryTest, QueueRegisteredAsOneTween) {
  float value = -1;
  // The queue is registered as one tween with one id, while Make's completions still count each
  // inner tween.
  auto queue = std::make_unique<CTweenQueue>();
  queue->Append(Make(value, 0, 10, 100));
  queue->Append(Make(value, 10, 0, 100));
  const int32_t id = registry.Register(std::move(queue));
  registry.Advance(0);
  // The first inner tween was due at 100, so at 150 it writes 10 and the second starts there at
  // its own start value, 10.
  registry.Advance(150);
  EXPECT_FLOAT_EQ(value, 10);
  registry.Advance(175);
  // 25 ms into the second run from 10 to 0 gives 10 − 10 × 0.25 = 7.5.
  EXPECT_FLOAT_EQ(value, 7.5f);
  EXPECT_TRUE(registry.FinishById(id));
  EXPECT_FLOAT_EQ(value, 0);
  // Finishing the queue by id finishes the second inner tween too, so both completions count.
  EXPECT_EQ(finished, 2);
}

TEST_F(TweenRegistryTest, ClearStopsEverything) {
  float value = -1;
  registry.Register(Make(value, 0, 10, 100));
  registry.Advance(0);
  registry.Clear();
  EXPECT_EQ(registry.Size(), 0u);
  registry.Advance(100);
  // Clear keeps the 0 written at frame 0 and runs no completion.
  EXPECT_FLOAT_EQ(value, 0);
  EXPECT_EQ(finished, 0);
}

}  // namespace
}  // namespace velmora
