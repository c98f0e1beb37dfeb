// CTweenQueue: tweens one after another, each starting in the frame in which
// the one before it ends.

#include "animation/tween_queue.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/typed_tween.h"

namespace velmora {
namespace {

// Records "name=value" writes and "name!" completions in order.
struct Log {
  std::vector<std::string> entries;

  // The callbacks capture this Log, so it must outlive every tween made from it.
  std::unique_ptr<TTween<float>> Make(std::string name, double from, double to, uint32_t duration) {
    auto tween = std::make_unique<TTween<float>>(from, to, duration, [this, name](float value) {
      entries.push_back(name + "=" + std::to_string(static_cast<int>(value)));
    });
    tween->SetOnFinish([this, name] { entries.push_back(name + "!"); });
    return tween;
  }
  // Returns the entries since the last call and leaves the log empty, so each check sees only one
  // step's output.
  std::vector<std::string> Take() { return std::exchange(entries, {}); }
};

using Entries = std::vector<std::string>;

TEST(TweenQueueTest, TweensRunOneAfterAnother) {
  Log log;
  CTweenQueue queue;
  // Each write is the name and the value truncated toward zero to an int, so "a=50" covers any
  // value from 50 up to under 51.
  queue.Append(log.Make("a", 0, 100, 100));
  queue.Append(log.Make("b", 500, 600, 100));

  EXPECT_FALSE(queue.Advance(0));
  // The second tween's start value is not written before it starts.
  EXPECT_EQ(log.Take(), (Entries{"a=0"}));
  // 50 ms into a's 100 ms run from 0 to 100 gives 50.
  EXPECT_FALSE(queue.Advance(50));
  EXPECT_EQ(log.Take(), (Entries{"a=50"}));
  // The first ends and the second starts in the same frame.
  EXPECT_FALSE(queue.Advance(116));
  // a was due to end at 100, so at 116 it writes its end and completes, and b writes its start 500
  // in the same frame.
  EXPECT_EQ(log.Take(), (Entries{"a=100", "a!", "b=500"}));
  EXPECT_FALSE(queue.Advance(166));
  // b's clock starts at 116, not at 100: 50 ms in gives 500 + 50 = 550.
  EXPECT_EQ(log.Take(), (Entries{"b=550"}));
  // Advance answers true only once the last tween has ended.
  EXPECT_TRUE(queue.Advance(216));
  EXPECT_EQ(log.Take(), (Entries{"b=600", "b!"}));
  EXPECT_TRUE(queue.IsEmpty());
}

TEST(TweenQueueTest, ZeroLengthTweensPassInOneFrame) {
  Log log;
  CTweenQueue queue;
  queue.Append(log.Make("a", 0, 1, 0));
  queue.Append(log.Make("b", 2, 3, 10));
  EXPECT_FALSE(queue.Advance(0));
  EXPECT_FALSE(queue.Advance(16));
  // After two frames the zero-length a has written its start and end and completed, and b has
  // started.
  EXPECT_EQ(log.Take(), (Entries{"a=0", "a=1", "a!", "b=2"}));
}

TEST(TweenQueueTest, FinishAndStopActOnEveryTweenInOrder) {
  Log log;
  CTweenQueue queue;
  queue.Append(log.Make("a", 0, 100, 100));
  queue.Append(log.Make("b", 500, 600, 100));
  queue.Advance(0);
  queue.Advance(50);
  log.Take();
  // Finish writes each tween's end and completion in order, including b, which never started and
  // so never writes its start value.
  queue.Finish();
  EXPECT_EQ(log.Take(), (Entries{"a=100", "a!", "b=600", "b!"}));
  EXPECT_TRUE(queue.IsFinished());
  EXPECT_TRUE(queue.Advance(100));
  queue.Finish();
  EXPECT_TRUE(log.Take().empty());

  CTweenQueue stopped;
  stopped.Append(log.Make("c", 0, 100, 100));
  stopped.Append(log.Make("d", 0, 100, 100));
  stopped.Advance(0);
  // Stop ends both tweens without writing or completing anything, so c keeps the 0 from frame 0
  // and d writes nothing.
  stopped.Stop();
  EXPECT_TRUE(stopped.Advance(50));
  EXPECT_EQ(log.Take(), (Entries{"c=0"}));
}

TEST(TweenQueueTest, CompletionMayFinishItsOwnQueue) {
  Log log;
  CTweenQueue queue;
  auto first = log.Make("a", 0, 100, 100);
  // This completion replaces the one from Make and finishes the whole queue while Advance is still
  // running it.
  first->SetOnFinish([&] {
    log.entries.push_back("a!");
    queue.Finish();
  });
  queue.Append(std::move(first));
  queue.Append(log.Make("b", 500, 600, 100));
  queue.Advance(0);
  // Advance still answers true, and b is finished once, writing only its end.
  EXPECT_TRUE(queue.Advance(100));
  EXPECT_EQ(log.Take(), (Entries{"a=0", "a=100", "a!", "b=600", "b!"}));
}

TEST(TweenQueueTest, EmptyQueueIsFinishedAtOnce) {
  CTweenQueue queue;
  EXPECT_TRUE(queue.IsEmpty());
  // With nothing queued, the first Advance already answers true.
  EXPECT_TRUE(queue.Advance(0));
}

}  // namespace
}  // namespace velmora
