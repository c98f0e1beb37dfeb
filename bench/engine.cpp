// The execution loop running blocks of simple tags that do not wait: each
// frame runs a file of 1,000 blocks (999 tags and a stop) within one Update.
// Read tracking is on unless a case turns it off with its first block.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/velmora.h"
#include "lua/lua_subsystem.h"
#include "storage/file_factory.h"
#include "storage/pack_archive.h"
#include "storage/system_path.h"

namespace {

using namespace velmora;

constexpr int kBlocksPerFrame = 1000;

void RunLoop(benchmark::State& state, const std::string& tag, bool read_tracking = true) {
  const auto dir = std::filesystem::temp_directory_path() / "velmora_bench_engine";
  std::filesystem::create_directories(dir);
  {
    std::ofstream script(dir / "main.iet", std::ios::binary);
    int blocks = kBlocksPerFrame - 1;
    if (!read_tracking) {
      script << "[alreadyread mode=0]\n";
      --blocks;
    }
    for (int i = 0; i < blocks; ++i) script << tag << '\n';
    script << "[stop]\n";
  }
  SetGameDataFolder(dir.string());
  SetRootPackPath("");
  ClearPackCache();
  CEngineSettings settings;
  settings.utf8 = true;
  CEngineServices services;
  services.files = std::make_shared<CVelmoraPackFileFactory>();
  CVelmora engine(settings, services);
  engine.Attach(std::make_shared<CLuaSubsystem>());
  engine.Boot(false);
  uint32_t now = 1000;
  for (auto _ : state) {
    engine.SetPosition(0);
    engine.WriteWaitReason(kWaitRunning);
    engine.Update(now);
    now += 16;
  }
  state.SetItemsProcessed(state.iterations() * kBlocksPerFrame);
  SetGameDataFolder("");
  std::filesystem::remove_all(dir);
}

void BM_PlainTags(benchmark::State& state) { RunLoop(state, "[statusbar text=\"hello\" n=1]"); }
BENCHMARK(BM_PlainTags);

// The same blocks with read tracking off: the difference is the cost of
// looking up and marking each block as read.
void BM_PlainTagsReadTrackingOff(benchmark::State& state) {
  RunLoop(state, "[statusbar text=\"hello\" n=1]", false);
}
BENCHMARK(BM_PlainTagsReadTrackingOff);

void BM_TagsWithDollarParameter(benchmark::State& state) {
  RunLoop(state, "[statusbar text=$counter n=1]");
}
BENCHMARK(BM_TagsWithDollarParameter);

void BM_Conditionals(benchmark::State& state) {
  RunLoop(state, "[if estimate=\"$counter == 0\"][/if]");
}
BENCHMARK(BM_Conditionals);

}  // namespace

BENCHMARK_MAIN();
