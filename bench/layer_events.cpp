// Pointer interaction of picture layers: one update pass over a tree of 500
// event layers (hit test through the inverse matrix with a clickable
// threshold, rollover and rollout edges, clicks), next to the same tree
// without handlers (the walk alone) and the bare hit test of 500 layers.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/software_layer.h"
#include "graphics/software_renderer.h"
#include "layers/layer_hit_test.h"
#include "layers/layer_tree.h"

namespace velmora {
namespace {

constexpr int kLayers = 500;

// A 64 x 32 button whose left quarter is transparent.
SurfacePtr ButtonImage() {
  auto image = std::make_shared<CSurface>();
  image->Create(64, 32, kFormatAlpha, 0);
  image->Fill(0xFF3366CCu);
  for (int32_t y = 0; y < 32; ++y) {
    for (int32_t x = 0; x < 16; ++x) image->GetRow(y)[x * 4 + 3] = 0;
  }
  return image;
}

struct CEventScene {
  explicit CEventScene(bool handlers) {
    renderer->Attach(1280, 720);
    renderer->SetInteraction(tree.GetInteraction());
    tree.GetInteraction()->SetSampler([this]() { return pointer; });
    const SurfacePtr image = ButtonImage();
    for (int i = 0; i < kLayers; ++i) {
      LayerPtr picture = renderer->CreateLayer();
      picture->SetSurface(image);
      picture->SetAnchorX(32);
      picture->SetAnchorY(16);
      // A grid of overlapping buttons, every fifth one turned.
      picture->SetLeft(static_cast<float>((i % 25) * 48));
      picture->SetTop(static_cast<float>((i / 25) * 34));
      if (i % 5 == 0) picture->SetRotate(30);
      picture->SetClickableThreshold(128);
      if (handlers) {
        for (int32_t kind : {kLayerEventClick, kLayerEventRollover, kLayerEventRollout}) {
          picture->SetHandler(kind, [this]() { ++fired; });
        }
      }
      tree.GetRoot()->SetChild("b" + std::to_string(1000 + i), tree.MakeLayer(picture, true));
    }
    tree.Commit();
  }

  // The pointer sweeps the screen, a click every eighth frame.
  void Step(int64_t frame) {
    pointer.game =
        TPointF(static_cast<float>((frame * 7) % 1280), static_cast<float>((frame * 3) % 720));
    pointer.hit = TPointF(pointer.game.x + 0.5f, pointer.game.y + 0.5f);
    pointer.decide = pointer.down_edge = frame % 8 == 0;
    pointer.down = pointer.decide;
    tree.UpdatePass(CMatrix2D());
  }

  std::shared_ptr<CSoftwareRenderer> renderer = std::make_shared<CSoftwareRenderer>();
  CLayerTree tree{renderer, nullptr, nullptr};
  CPointerSample pointer;
  int64_t fired = 0;
};

void BM_UpdatePass500EventLayers(benchmark::State& state) {
  CEventScene scene(true);
  int64_t frame = 0;
  for (auto _ : state) scene.Step(frame++);
  state.counters["events/frame"] =
      benchmark::Counter(static_cast<double>(scene.fired), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_UpdatePass500EventLayers)->Unit(benchmark::kMicrosecond);

// The same tree and pointer, no handlers: what the walk costs by itself.
void BM_UpdatePass500PlainLayers(benchmark::State& state) {
  CEventScene scene(false);
  int64_t frame = 0;
  for (auto _ : state) scene.Step(frame++);
}
BENCHMARK(BM_UpdatePass500PlainLayers)->Unit(benchmark::kMicrosecond);

// The hit test alone over 500 placed layers.
void BM_HitTest500Layers(benchmark::State& state) {
  const SurfacePtr image = ButtonImage();
  std::vector<CHitTestTarget> targets(kLayers);
  for (int i = 0; i < kLayers; ++i) {
    CDisplayObject placed;
    placed.SetLeft(static_cast<float>((i % 25) * 48));
    placed.SetTop(static_cast<float>((i / 25) * 34));
    placed.SetAnchorX(32);
    placed.SetAnchorY(16);
    if (i % 5 == 0) placed.SetRotate(30);
    CMatrix2D world;
    placed.ApplyLocalTransform(world);
    targets[static_cast<size_t>(i)].inverse = CMatrix2D::Inverse(world);
    targets[static_cast<size_t>(i)].width = 64;
    targets[static_cast<size_t>(i)].height = 32;
    targets[static_cast<size_t>(i)].image = image.get();
    targets[static_cast<size_t>(i)].threshold = 128;
  }
  int64_t frame = 0;
  for (auto _ : state) {
    const TPointF point(static_cast<float>((frame * 7) % 1280) + 0.5f,
                        static_cast<float>((frame * 3) % 720) + 0.5f);
    int hits = 0;
    for (const CHitTestTarget& target : targets) hits += HitTestPicture(target, point) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
    ++frame;
  }
}
BENCHMARK(BM_HitTest500Layers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
