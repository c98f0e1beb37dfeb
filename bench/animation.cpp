// The tween registry's frame step with 10,000 running tweens: endless
// float tweens writing into an array, with the linear curve, and with all 31
// curves in turn; and 1,000 queues of ten tweens (one running in each). The target
// is under 1 ms per frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "animation/easing.h"
#include "animation/tween_queue.h"
#include "animation/tween_registry.h"
#include "animation/typed_tween.h"

namespace {

using namespace velmora;

constexpr int kTweens = 10000;

// Each tween captures a pointer into values, so the vector must keep its size while the tweens
// live. The settings vary with i: for i = 751 the end value is 101, the duration 551 and the delay
// 3.
std::unique_ptr<TTween<float>> MakeTween(std::vector<float>& values, int i, int32_t easing) {
  float* target = &values[static_cast<size_t>(i)];
  auto tween =
      std::make_unique<TTween<float>>(0.0, 100.0 + i % 50, 500 + static_cast<uint32_t>(i % 700),
                                      [target](float value) { *target = value; });
  tween->SetEasing(easing);
  tween->SetLoops(0, -1);
  tween->SetDelay(static_cast<uint32_t>(i % 17));
  return tween;
}

// The first Advance at 1000 falls outside the timing, and each timed frame then moves the clock on
// by 16. DoNotOptimize on the array keeps the tweens' writes from being dropped.
void RunFrames(benchmark::State& state, CTweenRegistry& registry, std::vector<float>& values) {
  uint32_t now = 1000;
  registry.Advance(now);
  for (auto _ : state) {
    now += 16;
    registry.Advance(now);
    benchmark::DoNotOptimize(values.data());
  }
  // The count is read after the last frame, so it shows how many entries the registry still holds.
  state.counters["tweens"] = static_cast<double>(registry.Size());
}

void BM_AdvanceLinear(benchmark::State& state) {
  std::vector<float> values(kTweens);
  CTweenRegistry registry;
  for (int i = 0; i < kTweens; ++i) registry.Register(MakeTween(values, i, kEaseLinear));
  RunFrames(state, registry, values);
}
BENCHMARK(BM_AdvanceLinear)->Unit(benchmark::kMicrosecond);

void BM_AdvanceAllCurves(benchmark::State& state) {
  std::vector<float> values(kTweens);
  CTweenRegistry registry;
  // i % kEasingCount gives neighbouring tweens neighbouring curves, so each curve gets an equal
  // share of the 10,000, give or take one.
  for (int i = 0; i < kTweens; ++i) registry.Register(MakeTween(values, i, i % kEasingCount));
  RunFrames(state, registry, values);
}
BENCHMARK(BM_AdvanceAllCurves)->Unit(benchmark::kMicrosecond);

void BM_AdvanceQueues(benchmark::State& state) {
  std::vector<float> values(kTweens);
  CTweenRegistry registry;
  for (int q = 0; q < kTweens / 10; ++q) {
    auto queue = std::make_unique<CTweenQueue>();
    for (int j = 0; j < 10; ++j) {
      // i runs from 0 to 9,999 across all queues, so each tween still writes to a slot of its own.
      const int i = q * 10 + j;
      queue->Append(MakeTween(values, i, i % kEasingCount));
    }
    registry.Register(std::move(queue));
  }
  RunFrames(state, registry, values);
}
BENCHMARK(BM_AdvanceQueues)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
