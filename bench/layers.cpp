// Display objects and the layer tree: composing world matrices, the
// per-frame update pass over a still tree, and committing edit pages.
// The "allocs" counter is the number of heap allocations per iteration.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "layers/display_object.h"

namespace {

std::atomic<int64_t> g_allocations{0};

}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace velmora {
namespace {

void ReportAllocations(benchmark::State& state, int64_t before) {
  state.counters["allocs"] = benchmark::Counter(
      static_cast<double>(g_allocations.load() - before), benchmark::Counter::kAvgIterations);
}

// Recomputing the world matrix of a rotated, scaled, mirrored object whose
// parent moves every frame.
void BM_ComposeWorldMatrix(benchmark::State& state) {
  CDisplayObject object;
  object.SetLeft(120);
  object.SetTop(80);
  object.SetAnchorX(64);
  object.SetAnchorY(32);
  object.SetRotate(30);
  object.SetXScale(1.5f);
  object.SetYScale(0.75f);
  object.SetReverseX(true);
  CMatrix2D parent(1.5f, 0, 0, 0, 1.5f, 0);
  const int64_t before = g_allocations.load();
  for (auto _ : state) {
    parent.tx += 1;  // a changed parent forces the recomputation
    object.Update(parent, 1.0f);
    object.CommitDirty();
    benchmark::DoNotOptimize(object.GetWorldMatrix());
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_ComposeWorldMatrix);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
