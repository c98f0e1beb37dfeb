// Message text benchmarks: laying out and showing a page of 200 Japanese
// characters (24 px, kinsoku, a per-character appear effect) with a warm
// glyph cache, and the same page drawn by the software renderer. The font
// is the IPA Gothic file of the Debian package, read as a font file of the
// data set.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "services/animation_service.h"
#include "animation/tween_registry.h"
#include "fonts/font_renderer.h"
#include "fonts/glyph_cache.h"
#include "graphics/png.h"
#include "graphics/software_renderer.h"
#include "storage/encoding.h"
#include "storage/file_factory.h"
#include "storage/system_path.h"
#include "text/text_layer.h"

namespace velmora {
namespace {

class CBenchAnimation : public IAnimationService {
 public:
  void AdvanceTweens(uint32_t now) override { m_tweens.Advance(now); }
  CTweenRegistry& GetTweens() override { return m_tweens; }

 private:
  CTweenRegistry m_tweens;
};

// 200 characters of narrative text with punctuation and brackets.
std::string Page() {
  const std::string sentence =
      "「吾輩は猫である。名前はまだ無い。」どこで生れたかとんと見当がつかぬ。"
      "何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。";
  std::string page;
  const size_t per = Utf8ToUtf16(sentence).size();
  for (size_t count = 0; count + per <= 200; count += per) page += sentence;
  const std::u16string units = Utf8ToUtf16(sentence);
  page += Utf16ToUtf8(units.substr(0, 200 - Utf8ToUtf16(page).size()));
  return page;
}

struct CBenchLayer {
  CBenchLayer() {
    SetGameDataFolder("/usr/share/fonts/opentype/ipafont-gothic");
    auto fonts = CFontRenderer::Create(std::make_shared<CFileFactory>(), std::make_shared<CPng>(),
                                       SurfaceFactory());
    renderer->Attach(800, 600);
    layer = std::make_shared<CTextLayer>(fonts, renderer, animation, kEncodingUtf8);
    CFontProperty& p = layer->GetProperty();
    p.face = p.rubyface = "ipag.ttf";
    p.size = 24;
    p.width = 760;
    p.height = 560;
    p.left = p.top = 20;
    CTextTween in;
    in.target = kTextTweenAlpha;
    in.diff = -1;
    in.time = 100;
    in.delay = 30;
    effects = {in};
    // Warms the glyph cache.
    ShowPage();
  }
  void ShowPage() {
    layer->ClearText();
    layer->AddText(text);
    layer->ShowText(effects, true);
  }

  std::string text = Page();
  std::shared_ptr<CSoftwareRenderer> renderer = std::make_shared<CSoftwareRenderer>();
  std::shared_ptr<CBenchAnimation> animation = std::make_shared<CBenchAnimation>();
  std::shared_ptr<CTextLayer> layer;
  TextTweenList effects;
};

void BM_TextLayoutAndShowPage(benchmark::State& state) {
  CBenchLayer bench;
  if (bench.layer->GetCharCount() != 200) {
    state.SkipWithError("the page did not lay out 200 characters");
    return;
  }
  for (auto _ : state) {
    bench.ShowPage();
    benchmark::DoNotOptimize(bench.layer->GetCharCount());
  }
  state.SetItemsProcessed(state.iterations() * 200);
}
BENCHMARK(BM_TextLayoutAndShowPage)->Unit(benchmark::kMicrosecond);

// The update and render passes of the shown page (every character drawn).
void BM_TextRenderPage(benchmark::State& state) {
  CBenchLayer bench;
  bench.layer->FinishAppearTweens();
  const CMatrix2D identity;
  for (auto _ : state) {
    bench.layer->AddDirty(kDirtyPixels);
    bench.layer->Update(identity, 1.0f);
    bench.layer->CommitDirty();
    bench.layer->Render(identity, 1.0f);
    bench.layer->CommitDirty();
  }
}
BENCHMARK(BM_TextRenderPage)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
