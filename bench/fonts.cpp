// Font benchmarks: a glyph from the glyph cache against rasterising it with
// FreeType, and a page of 400 CJK glyphs at 32 px with outline and drop
// shadow on first use and from the cache. The font is the IPA Gothic file of
// the Debian package, read as a font file of the data set.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "fonts/font_renderer.h"
#include "fonts/free_type_font.h"
#include "fonts/glyph_cache.h"
#include "graphics/png.h"
#include "storage/encoding.h"
#include "storage/file_factory.h"
#include "storage/system_path.h"

namespace velmora {
namespace {

constexpr int32_t kSize = 32;
constexpr int kPageGlyphs = 400;

std::shared_ptr<CFileFactory> Files() {
  SetGameDataFolder("/usr/share/fonts/opentype/ipafont-gothic");
  return std::make_shared<CFileFactory>();
}

std::shared_ptr<CFontRenderer> MakeRenderer(int32_t outline, int32_t shadow) {
  auto renderer = CFontRenderer::Create(Files(), std::make_shared<CPng>(), SurfaceFactory());
  renderer->SetCharset(kEncodingUtf8);
  if (renderer->SetFont("ipag.ttf", kSize, false, false)) return nullptr;
  renderer->SetOutlineWidth(outline);
  renderer->SetShadowOffset(shadow);
  return renderer;
}

// A page of text: kana and the first CJK ideographs.
std::vector<uint16_t> PageCodes() {
  std::vector<uint16_t> codes;
  for (uint16_t c = 0x3042; codes.size() < 80; ++c) codes.push_back(c);
  for (uint16_t c = 0x4E00; codes.size() < kPageGlyphs; ++c) codes.push_back(c);
  return codes;
}

// Rasterising one CJK glyph with FreeType (no outline, no shadow, no cache).
void BM_GlyphFreeTypeRaster(benchmark::State& state) {
  CFreeTypeFont font(Files());
  font.SetCharset(kEncodingUtf8);
  if (font.Select("ipag.ttf", kShiftJisCharSet, kSize, false, false, false)) {
    state.SkipWithError("no font");
    return;
  }
  CGlyphBitmap glyph;
  for (auto _ : state) {
    font.RenderGlyph(0x6F22, glyph);
    benchmark::DoNotOptimize(glyph.pixels);
  }
}
BENCHMARK(BM_GlyphFreeTypeRaster);

// The same glyph already in the glyph cache.
void BM_GlyphFromCache(benchmark::State& state) {
  CGlyphCache::Get().Clear();
  auto renderer = MakeRenderer(0, 0);
  if (!renderer || renderer->GetGlyph(0x6F22, 0xFFFFFF, 0, 0).IsEmpty()) {
    state.SkipWithError("no font");
    return;
  }
  for (auto _ : state) {
    CClippedSurface glyph = renderer->GetGlyph(0x6F22, 0xFFFFFF, 0, 0);
    benchmark::DoNotOptimize(glyph.surface);
  }
  CGlyphCache::Get().Clear();
}
BENCHMARK(BM_GlyphFromCache);

// 400 glyphs with outline 1 and shadow 2, each drawn for the first time
// (the cache is emptied between iterations, outside the timing).
void BM_PageFirstUse(benchmark::State& state) {
  const std::vector<uint16_t> codes = PageCodes();
  for (auto _ : state) {
    state.PauseTiming();
    CGlyphCache::Get().Clear();
    auto renderer = MakeRenderer(1, 2);
    state.ResumeTiming();
    for (const uint16_t code : codes) {
      CClippedSurface glyph = renderer->GetGlyph(code, 0xFFFFFF, 0x202020, 0x000080);
      benchmark::DoNotOptimize(glyph.surface);
    }
  }
  CGlyphCache::Get().Clear();
}
BENCHMARK(BM_PageFirstUse)->Unit(benchmark::kMillisecond);

// The same page again: every glyph comes from the cache.
void BM_PageFromCache(benchmark::State& state) {
  const std::vector<uint16_t> codes = PageCodes();
  CGlyphCache::Get().Clear();
  auto renderer = MakeRenderer(1, 2);
  for (const uint16_t code : codes) renderer->GetGlyph(code, 0xFFFFFF, 0x202020, 0x000080);
  for (auto _ : state) {
    for (const uint16_t code : codes) {
      CClippedSurface glyph = renderer->GetGlyph(code, 0xFFFFFF, 0x202020, 0x000080);
      benchmark::DoNotOptimize(glyph.surface);
    }
  }
  CGlyphCache::Get().Clear();
}
BENCHMARK(BM_PageFromCache)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
