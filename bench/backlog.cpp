// The backlog: recording a page once 5,000 pages have gone through it (it
// keeps the newest 101), opening it (the newest page replayed and laid out
// in the display layer), and the memory a stored page takes ("bytes/page",
// live heap bytes per stored page of 200 Japanese characters).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "../tests/text/box_font.h"
#include "services/animation_service.h"
#include "animation/tween_registry.h"
#include "fonts/font.h"
#include "fonts/font_renderer.h"
#include "fonts/glyph_cache.h"
#include "graphics/software_renderer.h"
#include "storage/encoding.h"
#include "text/backlog.h"
#include "text/linkable_text_layer.h"

namespace {

std::atomic<int64_t> g_live_bytes{0};

}  // namespace

// GCC pairs the replaced operators with the library's and warns.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  g_live_bytes.fetch_add(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  g_live_bytes.fetch_sub(static_cast<int64_t>(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace velmora {
namespace {

// The test box font under any face name: pages keep the default face of
// a game, and the opened backlog still draws every glyph.
class CBenchFont final : public CBoxFont {
 public:
  bool Select(std::string_view, int32_t charset, uint8_t size, bool bold, bool italic,
              bool monochrome) override {
    return CBoxFont::Select("box", charset, size, bold, italic, monochrome);
  }
};

class CBenchAnimation final : public IAnimationService {
 public:
  void AdvanceTweens(uint32_t now) override { m_tweens.Advance(now); }
  CTweenRegistry& GetTweens() override { return m_tweens; }

 private:
  CTweenRegistry m_tweens;
};

struct CBench {
  CBench() {
    CBacklogHost host;
    backlog = std::make_shared<CBackLog>(std::move(host));
    layer = MakeLayer();
    display = MakeLayer();
    // A page: five lines of 40 Japanese characters, a font change and a
    // ruby group, as a message layer records them.
    std::string line;
    for (int i = 0; i < 40; ++i) line += "\xE3\x81\x82";  // あ
    blocks.emplace_back("font", "color", "ffcc00", 1);
    for (int i = 0; i < 5; ++i) {
      blocks.emplace_back("print", "data", line, 2 + i);
      blocks.emplace_back("rt", 2 + i);
    }
    blocks.emplace_back("ruby", "text", "\xE3\x81\x8B\xE3\x82\x93", 8);
    blocks.emplace_back("print", "data", "\xE6\xBC\xA2", 8);
    blocks.emplace_back("/ruby", 8);
    blocks.emplace_back("/font", 9);
    stack.emplace_back(kEncodingUtf8);
    source.blocks = &blocks;
    source.start_stack = &stack;
    for (const CScriptBlock& block : blocks) {
      if (block.GetName() == "print") layer->AddText(block.GetString("data"));
      if (block.GetName() == "rt") layer->NewLine(false);
    }
    layer->Layout();
  }

  std::shared_ptr<CLinkableTextLayer> MakeLayer() {
    auto fonts = std::make_shared<CFontRenderer>(
        std::vector<std::shared_ptr<CFont>>{std::make_shared<CBenchFont>()}, SurfaceFactory());
    auto made = std::make_shared<CLinkableTextLayer>(fonts, graphics, animation, kEncodingUtf8,
                                                     nullptr);
    CFontProperty& p = made->GetProperty();
    p.face = p.rubyface = "bench";
    p.size = 24;
    p.width = 1000;
    p.height = 700;
    return made;
  }

  void Record() { backlog->AddPage(source, layer.get(), true, "annotation"); }

  std::shared_ptr<CSoftwareRenderer> graphics = std::make_shared<CSoftwareRenderer>();
  std::shared_ptr<CBenchAnimation> animation = std::make_shared<CBenchAnimation>();
  std::shared_ptr<CBackLog> backlog;
  std::shared_ptr<CLinkableTextLayer> layer;
  std::shared_ptr<CLinkableTextLayer> display;
  std::vector<CScriptBlock> blocks;
  std::vector<CFontProperty> stack;
  CBacklogPageSource source;
};

void BM_RecordPage(benchmark::State& state) {
  CBench bench;
  for (int i = 0; i < 5000; ++i) bench.Record();
  for (auto _ : state) {
    bench.Record();
    benchmark::ClobberMemory();
  }
  state.counters["pages"] = static_cast<double>(bench.backlog->GetPages().GetCount());
}
BENCHMARK(BM_RecordPage)->Unit(benchmark::kMicrosecond);

void BM_OpenBacklog(benchmark::State& state) {
  CBench bench;
  for (int i = 0; i < 5000; ++i) bench.Record();
  for (auto _ : state) {
    bench.backlog->OpenPaged(bench.display);
    bench.backlog->ClosePaged();
  }
}
BENCHMARK(BM_OpenBacklog)->Unit(benchmark::kMicrosecond);

void BM_MemoryPerPage(benchmark::State& state) {
  for (auto _ : state) {
    CBench bench;
    const int64_t before = g_live_bytes.load();
    for (size_t i = 0; i < CBacklogPages::kMaxPages; ++i) bench.Record();
    const int64_t after = g_live_bytes.load();
    state.counters["bytes/page"] =
        static_cast<double>(after - before) / static_cast<double>(CBacklogPages::kMaxPages);
  }
}
BENCHMARK(BM_MemoryPerPage)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
