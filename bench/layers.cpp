// Display objects and the layer tree: composing world matrices, the
// per-frame update pass over a still tree, and committing edit pages.
// The "allocs" counter is the number of heap allocations per iteration.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <string>
#include <vector>

#include "../tests/layers/fake_layers.h"
#include "layers/display_object.h"
#include "layers/layer_tree.h"

namespace {

std::atomic<int64_t> g_allocations{0};

}  // namespace

// GCC pairs the replaced operators with the library's and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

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

// A message layer stand-in: a display object holding one display object
// per character, passing both passes and the commit of change bits on.
class CBenchText : public CDisplayObject {
 public:
  explicit CBenchText(int characters) {
    for (int i = 0; i < characters; ++i) {
      auto ch = std::make_shared<CDisplayObject>();
      ch->SetLeft(static_cast<float>(i % 40) * 24);
      ch->SetTop(static_cast<float>(i / 40) * 30);
      m_chars.push_back(std::move(ch));
    }
  }
  void CommitDirty() override {
    CDisplayObject::CommitDirty();
    for (auto& ch : m_chars) ch->CommitDirty();
  }

 protected:
  void OnUpdate(const CMatrix2D& m, float alpha, uint32_t) override {
    for (auto& ch : m_chars) ch->Update(m, alpha);
  }
  void OnRender(const CMatrix2D& m, float alpha, uint32_t) override {
    for (auto& ch : m_chars) ch->Render(m, alpha);
  }

 private:
  std::vector<std::shared_ptr<CDisplayObject>> m_chars;
};

// 2,001 display objects: 10 backgrounds, 30 containers of 19 sprites each,
// and a message layer of 1,390 characters. Pictures are the test double
// (no pixels are drawn: the passes and the tree are what is measured).
struct CBenchTree {
  std::shared_ptr<CFakeFactory> factory = std::make_shared<CFakeFactory>();
  CLayerTree tree{factory, nullptr, nullptr};
  std::vector<VelmoraLayerPtr> sprites;
  int count = 0;

  CBenchTree() {
    auto picture = [&](int w, int h) {
      auto p = std::make_shared<CFakePicture>();
      p->SetSurface(MakeSurface(w, h, kFormatAlpha, 0));
      ++count;
      return tree.MakeLayer(p, true);
    };
    for (int i = 0; i < 10; ++i) tree.GetRoot()->SetChild("bg" + std::to_string(i), picture(64, 36));
    for (int c = 0; c < 30; ++c) {
      ++count;
      for (int s = 0; s < 19; ++s) {
        VelmoraLayerPtr sprite = picture(8, 8);
        sprite->SetLeft(static_cast<float>(s * 10));
        sprite->SetRotate(static_cast<float>(s));
        tree.GetRoot()->SetChild("chara" + std::to_string(c) + ".s" + std::to_string(s), sprite);
        sprites.push_back(sprite);
      }
    }
    auto text = std::make_shared<CBenchText>(1390);
    count += 1 + 1390;
    tree.GetRoot()->SetChild("message", tree.MakeLayer(text, false));
    tree.Commit();
    for (int i = 0; i < 2; ++i) Frame();
  }
  void Frame() {
    tree.UpdatePass(CMatrix2D());
    tree.GetRoot()->Render(CMatrix2D(), 1);
    tree.GetRoot()->CommitDirty();
  }
};

// The stage's per-frame update pass (Update and CommitDirty) over a tree
// where nothing changes.
void BM_UpdatePassStillTree(benchmark::State& state) {
  CBenchTree bench;
  const int64_t before = g_allocations.load();
  for (auto _ : state) bench.tree.UpdatePass(CMatrix2D());
  ReportAllocations(state, before);
  state.counters["layers"] = bench.count;
}
BENCHMARK(BM_UpdatePassStillTree)->Unit(benchmark::kMicrosecond);

// The draw-on-change test of the stage over the same still tree.
void BM_ChangeCheckStillTree(benchmark::State& state) {
  CBenchTree bench;
  for (auto _ : state) benchmark::DoNotOptimize(bench.tree.HasChanges());
}
BENCHMARK(BM_ChangeCheckStillTree)->Unit(benchmark::kMicrosecond);

// 100 lyprop-like property changes on different sprites (each makes a back
// page), then the commit of the whole tree.
void BM_PropertyChangesAndCommit(benchmark::State& state) {
  CBenchTree bench;
  const CParameterMap parameters{{"left", "12"}, {"alpha", "200"}, {"rotate", "15"}};
  for (auto _ : state) {
    for (int i = 0; i < 100; ++i) bench.sprites[static_cast<size_t>(i * 5)]->ApplyProperties(parameters);
    bench.tree.Commit();
  }
  state.counters["layers"] = bench.count;
}
BENCHMARK(BM_PropertyChangesAndCommit)->Unit(benchmark::kMicrosecond);

// The commit alone, after 100 property changes made outside the timing.
void BM_CommitAfter100Changes(benchmark::State& state) {
  CBenchTree bench;
  const CParameterMap parameters{{"left", "12"}, {"alpha", "200"}, {"rotate", "15"}};
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < 100; ++i) bench.sprites[static_cast<size_t>(i * 5)]->ApplyProperties(parameters);
    state.ResumeTiming();
    bench.tree.Commit();
  }
}
BENCHMARK(BM_CommitAfter100Changes)->Unit(benchmark::kMicrosecond);

// Adding one sprite to one container of 19 and committing: only that
// container's map is copied, not the root's 41 entries (allocs counts the
// nodes made).
void BM_AddOneLayerAndCommit(benchmark::State& state) {
  CBenchTree bench;
  auto p = std::make_shared<CFakePicture>();
  VelmoraLayerPtr extra = bench.tree.MakeLayer(p, true);
  bool add = true;
  const int64_t before = g_allocations.load();
  for (auto _ : state) {
    bench.tree.GetRoot()->SetChild("chara7.extra", add ? extra : nullptr);
    bench.tree.Commit();
    add = !add;
  }
  ReportAllocations(state, before);
}
BENCHMARK(BM_AddOneLayerAndCommit)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
