// Screen transition benchmarks at 1920 x 1080: the crossfade and the rule
// wipe, each one pass over the pixels (old and new picture in, result out),
// side by side with pixman doing the same composition in two passes (the old
// picture copied, then the new one laid over it through a solid or an a8
// mask; pixman is even handed the rule's finished alpha). The picture
// layer's general path (rule alpha, masked resampling, blend) is measured
// for comparison, and the scalar reference of our kernels.

#include <benchmark/benchmark.h>
#include <pixman.h>

#include <memory>
#include <vector>

#include "graphics/blend.h"
#include "graphics/software_layer.h"
#include "graphics/software_renderer.h"
#include "graphics/transition_blend.h"

namespace velmora {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

std::shared_ptr<CSurface> Picture(uint32_t seed) {
  auto surface = std::make_shared<CSurface>();
  surface->Create(kWidth, kHeight, kFormatOpaque, 0);
  for (int y = 0; y < kHeight; ++y) {
    uint8_t* row = surface->GetRow(y);
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      row[x * 4 + 0] = static_cast<uint8_t>((x + (seed >> 20)) & 255);
      row[x * 4 + 1] = static_cast<uint8_t>((y * 3 + (seed >> 24)) & 255);
      row[x * 4 + 2] = static_cast<uint8_t>(((x + y) / 8) & 255);
      row[x * 4 + 3] = 255;
    }
  }
  return surface;
}

// A diagonal rule ramp with a little noise, as rule images are drawn.
std::shared_ptr<CSurface> Rule() {
  auto surface = std::make_shared<CSurface>();
  surface->Create(kWidth, kHeight, kFormatGrey, 0);
  uint32_t seed = 99;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      seed = seed * 1103515245u + 12345u;
      surface->GetRow(y)[x] = static_cast<uint8_t>(((x + y) * 255 / (kWidth + kHeight) + (seed >> 29)) & 255);
    }
  }
  return surface;
}

struct CScene {
  std::shared_ptr<CSurface> old_picture = Picture(1);
  std::shared_ptr<CSurface> new_picture = Picture(2);
  std::shared_ptr<CSurface> rule = Rule();
  CSurface target;
  CScene() { target.Create(kWidth, kHeight, kFormatOpaque, 0); }
};

CScene& Scene() {
  static CScene scene;
  return scene;
}

pixman_image_t* Wrap(CSurface& surface, pixman_format_code_t format) {
  return pixman_image_create_bits(format, surface.GetWidth(), surface.GetHeight(),
                                  reinterpret_cast<uint32_t*>(surface.GetData()), surface.GetPitch());
}

// range(0): 0 scalar, else the best SIMD level.
void SetLevel(benchmark::State& state, int32_t& saved) {
  saved = GetSimdLevel();
  if (state.range(0) == 0) SetSimdLevel(0);
  state.SetLabel(GetSimdLevel() == 2 ? "avx2" : GetSimdLevel() == 1 ? "sse2" : "scalar");
}

void BM_CrossfadeOurs(benchmark::State& state) {
  CScene& s = Scene();
  int32_t saved = 0;
  SetLevel(state, saved);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) {
      CrossfadeRow(s.target.GetRow(y), s.old_picture->GetRow(y), s.new_picture->GetRow(y), kWidth, 128);
    }
    benchmark::DoNotOptimize(s.target.GetData());
  }
  SetSimdLevel(saved);
}
BENCHMARK(BM_CrossfadeOurs)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// Pixman's two passes: the old picture copied, then the new one laid over it
// through `mask` (a solid opacity or an a8 alpha image; taken over).
void PixmanTwoPasses(benchmark::State& state, CScene& s, pixman_image_t* mask) {
  pixman_image_t* old_image = Wrap(*s.old_picture, PIXMAN_x8r8g8b8);
  pixman_image_t* new_image = Wrap(*s.new_picture, PIXMAN_x8r8g8b8);
  pixman_image_t* dst = Wrap(s.target, PIXMAN_x8r8g8b8);
  for (auto _ : state) {
    pixman_image_composite32(PIXMAN_OP_SRC, old_image, nullptr, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    pixman_image_composite32(PIXMAN_OP_OVER, new_image, mask, dst, 0, 0, 0, 0, 0, 0, kWidth, kHeight);
    benchmark::DoNotOptimize(s.target.GetData());
  }
  pixman_image_unref(dst);
  pixman_image_unref(mask);
  pixman_image_unref(new_image);
  pixman_image_unref(old_image);
}

void BM_CrossfadePixman(benchmark::State& state) {
  pixman_color_t half = {0, 0, 0, 0x8080};
  PixmanTwoPasses(state, Scene(), pixman_image_create_solid_fill(&half));
}
BENCHMARK(BM_CrossfadePixman)->Unit(benchmark::kMicrosecond);

void BM_RuleWipeOurs(benchmark::State& state) {
  CScene& s = Scene();
  int32_t saved = 0;
  SetLevel(state, saved);
  int32_t position = 0;
  for (auto _ : state) {
    // The position moves every frame, as it does in a wipe.
    const RuleTable table = MakeRuleTable(32, 64 + (position++ & 127));
    for (int y = 0; y < kHeight; ++y) {
      RuleRow(s.target.GetRow(y), s.old_picture->GetRow(y), s.new_picture->GetRow(y), s.rule->GetRow(y), table,
              kWidth, 255);
    }
    benchmark::DoNotOptimize(s.target.GetData());
  }
  SetSimdLevel(saved);
}
BENCHMARK(BM_RuleWipeOurs)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_RuleWipePixman(benchmark::State& state) {
  CScene& s = Scene();
  // The alpha of the rule at one position, made outside the timing.
  CSurface alpha;
  alpha.Create(kWidth, kHeight, kFormatGrey, 0);
  const RuleTable table = MakeRuleTable(32, 128);
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) alpha.GetRow(y)[x] = table[s.rule->GetRow(y)[x]];
  }
  PixmanTwoPasses(state, s, Wrap(alpha, PIXMAN_a8));
}
BENCHMARK(BM_RuleWipePixman)->Unit(benchmark::kMicrosecond);

// The same wipe through the picture layer's general path: the old picture
// copied, then a layer with the rule as mask drawn over it.
void BM_RuleWipeLayerPath(benchmark::State& state) {
  CScene& s = Scene();
  auto renderer = std::make_shared<CSoftwareRenderer>();
  renderer->Attach(kWidth, kHeight);
  LayerPtr old_layer = renderer->CreateLayer();
  old_layer->SetSurface(s.old_picture);
  LayerPtr layer = renderer->CreateLayer();
  layer->SetSurface(s.new_picture);
  layer->SetMask(s.rule);
  int32_t position = 0;
  for (auto _ : state) {
    layer->SetMaskParams(32, 64 + (position++ & 127));
    old_layer->Render(CMatrix2D(), 1.0f);
    layer->Render(CMatrix2D(), 1.0f);
    layer->CommitDirty();
    benchmark::DoNotOptimize(renderer->GetBackBuffer().GetData());
  }
}
BENCHMARK(BM_RuleWipeLayerPath)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
