// Parsing a generated 10 MB scenario (text lines, tags with quoted and
// unquoted values, labels, if/loop nesting, comments, Shift_JIS text) and
// loading its precompiled form. Throughput is reported as bytes of input per
// second; each iteration includes freeing what it made.
//
// Each is measured twice: in the steady state (many iterations, the heap
// warm), and cold (one iteration after the freed memory has been handed back
// to the system, as for the first script a fresh process loads, so every
// page it uses is faulted in anew). BM_ScanBaseline is the yardstick: a
// minimal scan of the same text that records where tags and lines start.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <string>
#include <vector>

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

const std::string& Compiled() {
  static const std::string compiled = [] {
    CVelmoraParser parser(kEncodingShiftJis);
    parser.Load(Scenario());
    return WritePrecompiledScript(parser.GetBlocks(), parser.GetLabels());
  }();
  return compiled;
}

// Hands the heap's free memory back to the system, so that the next
// iteration starts cold.
void ColdStart(benchmark::State& state, bool cold) {
  if (!cold) return;
  state.PauseTiming();
  malloc_trim(0);
  state.ResumeTiming();
}

void BM_ScanBaseline(benchmark::State& state) {
  const std::string& text = Scenario();
  std::vector<uint32_t> starts;
  for (auto _ : state) {
    starts.clear();
    starts.reserve(text.size() / 16);
    const char* const data = text.data();
    const size_t size = text.size();
    for (size_t i = 0; i < size; ++i) {
      if (data[i] == '[' || data[i] == '\n') starts.push_back(static_cast<uint32_t>(i));
    }
    benchmark::DoNotOptimize(starts.data());
  }
  state.counters["starts"] = static_cast<double>(starts.size());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ScanBaseline)->Unit(benchmark::kMillisecond);

void BM_ParseText(benchmark::State& state) {
  const std::string& text = Scenario();
  const bool cold = state.range(0) != 0;
  size_t blocks = 0;
  for (auto _ : state) {
    ColdStart(state, cold);
    CVelmoraParser parser(kEncodingShiftJis);
    parser.Load(text);
    blocks = parser.GetBlocks().size();
    benchmark::DoNotOptimize(blocks);
  }
  state.counters["blocks"] = static_cast<double>(blocks);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ParseText)->ArgName("cold")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseText)->ArgName("cold")->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_LoadPrecompiled(benchmark::State& state) {
  const std::string& compiled = Compiled();
  const bool cold = state.range(0) != 0;
  state.counters["compiled_bytes"] = static_cast<double>(compiled.size());
  for (auto _ : state) {
    ColdStart(state, cold);
    CVelmoraParser loader(kEncodingShiftJis);
    loader.Load(compiled);
    benchmark::DoNotOptimize(loader.GetBlocks().size());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * compiled.size()));
}
BENCHMARK(BM_LoadPrecompiled)->ArgName("cold")->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadPrecompiled)
    ->ArgName("cold")
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
