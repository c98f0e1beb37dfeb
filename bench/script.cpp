// Parsing a generated 10 MB scenario (text lines, tags with quoted and
// unquoted values, labels, if/loop nesting, comments, Shift_JIS text) and
// loading its precompiled form. Throughput is reported as bytes of input per
// second.
#include <benchmark/benchmark.h>

#include <string>

#include "script/precompiled_script.h"
#include "script/velmora_parser.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

constexpr size_t kScenarioBytes = 10 * 1024 * 1024;

std::string MakeScenario() {
  // "あいうえお、表示します。" in Shift_JIS: lead and trail bytes, one trail 0x5C.
  const std::string japanese =
      "\x82\xA0\x82\xA2\x82\xA4\x82\xA6\x82\xA8\x81\x41\x95\x5C\x8E\xA6\x82\xB5\x82\xDC\x82\xB7"
      "\x81\x42";
  std::string text;
  text.reserve(kScenarioBytes + 4096);
  for (int scene = 0; text.size() < kScenarioBytes; ++scene) {
    const std::string n = std::to_string(scene);
    text += "*scene" + n + "\n";
    text += "[image layer=bg path=\"bg/room" + n + ".png\" x=0 y=0 visible=1]\n";
    text += "[playbgm file=bgm01 loop fade=500 volume=800] ; music\n";
    text += "[if exp=\"f.flag" + n + " == 1\"]\n";
    text += "[name text=\"Alice\"]" + japanese + "@\n";
    text += "  Hello there, this is line " + n + " of the story.[r]\n";
    text += "[elseif exp=\"f.count > 3\"]\n";
    text += japanese + japanese + "[l]\n";
    text += "[else]\n";
    text += "[loop exp=\"t.i < 3\"]\n";
    text += "[var name=t.i value=\"$t.i + 1\"] // count up\n";
    text += "[wait time=100]\n";
    text += "[/loop]\n";
    text += "[/if]\n";
    text += "[chara id=alice face=smile pos=center]" + japanese + "\n";
    text += "[font size=24 bold color=0xffffff]Plain text without any tags at all.@\n";
    text += "\n";
  }
  return text;
}

const std::string& Scenario() {
  static const std::string scenario = MakeScenario();
  return scenario;
}

void BM_ParseText(benchmark::State& state) {
  const std::string& text = Scenario();
  for (auto _ : state) {
    CVelmoraParser parser(kEncodingShiftJis);
    parser.Load(text);
    benchmark::DoNotOptimize(parser.GetBlocks().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseText)->Unit(benchmark::kMillisecond);

void BM_LoadPrecompiled(benchmark::State& state) {
  CVelmoraParser parser(kEncodingShiftJis);
  parser.Load(Scenario());
  const std::string compiled = WritePrecompiledScript(parser.GetBlocks(), parser.GetLabels());
  state.counters["compiled_bytes"] = static_cast<double>(compiled.size());
  for (auto _ : state) {
    CVelmoraParser loader(kEncodingShiftJis);
    loader.Load(compiled);
    benchmark::DoNotOptimize(loader.GetBlocks().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * compiled.size()));
}
BENCHMARK(BM_LoadPrecompiled)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
