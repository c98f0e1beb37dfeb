// Saving and loading a slot of a typical scene: 20 picture layers with their
// properties and 500 game variables (the backlog is not part of this scene:
// it needs the text and font subsystems). Save: the record, the keyed body,
// zlib at level 9, the durable write. Load: reading, restoring, replaying
// the layers and drawing the restored frame; the cold case builds and boots
// a new engine first (not timed), as the first load after start-up.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "animation/subsystem/animation_subsystem.h"
#include "engine/velmora.h"
#include "graphics/display_subsystem.h"
#include "graphics/stage.h"
#include "save/save_data.h"
#include "save/save_subsystem.h"
#include "storage/file_factory.h"
#include "storage/pack_archive.h"
#include "storage/system_path.h"

namespace {

using namespace velmora;

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "velmora_bench_save";
  return folder;
}

std::string SceneScript() {
  std::string script;
  for (int i = 0; i < 20; ++i) {
    const std::string id = "layer" + std::to_string(i);
    script += "[lyc id=" + id + " width=200 height=150 color=" +
              std::to_string(100000 + i * 3011) + "]";
    script += "[lyprop id=" + id + " left=" + std::to_string(i * 30) + " top=" +
              std::to_string(i * 20) + " alpha=0.8 xscale=1.1 rotate=3]\n";
  }
  for (int i = 0; i < 500; ++i) {
    script += "[var name=v" + std::to_string(i) + " data=\"value number " + std::to_string(i) +
              "\"]\n";
  }
  return script + "[flip][@]\n";
}

struct CBenchEngine {
  CBenchEngine() {
    CEngineSettings settings;
    settings.utf8 = true;
    settings.data_path = Folder().string();
    settings.save_path = (Folder() / "save").string();
    CEngineServices services;
    services.files = std::make_shared<CVelmoraPackFileFactory>();
    engine = std::make_unique<CVelmora>(settings, services);
    CStageSettings stage;
    stage.width = 800;
    stage.height = 600;
    display = std::make_shared<CDisplaySubsystem>(nullptr, stage, 0, "");
    engine->Attach(display);
    engine->Attach(std::make_shared<CAnimationSubsystem>());
    auto save_side = std::make_shared<CSaveSubsystem>();
    engine->Attach(save_side);
    engine->Boot(false);
    save = save_side->GetSaveData();
    for (int i = 0; i < 3; ++i) Frame();
  }
  void Frame() {
    engine->Update(now);
    now += 16;
    display->GetStage()->RenderFrame();
  }
  std::unique_ptr<CVelmora> engine;
  std::shared_ptr<CDisplaySubsystem> display;
  std::shared_ptr<CSaveData> save;
  uint32_t now = 1000;
};

void Prepare() {
  std::filesystem::remove_all(Folder());
  std::filesystem::create_directories(Folder() / "save");
  std::ofstream(Folder() / "main.iet", std::ios::binary) << SceneScript();
  SetGameDataFolder(Folder().string());
  SetRootPackPath("");
  ClearPackCache();
}

void BM_SaveSlot(benchmark::State& state) {
  Prepare();
  CBenchEngine bench;
  for (auto _ : state) bench.save->Save("bench.dat", true, false);
  state.counters["bytes"] =
      static_cast<double>(std::filesystem::file_size(Folder() / "save" / "bench.dat"));
}
BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMillisecond);

void BM_LoadSlotAndDraw(benchmark::State& state) {
  Prepare();
  CBenchEngine bench;
  bench.save->Save("bench.dat", true, false);
  for (auto _ : state) {
    bench.save->Load("bench.dat", false);
    bench.display->GetStage()->RenderFrame();
  }
}
BENCHMARK(BM_LoadSlotAndDraw)->Unit(benchmark::kMillisecond);

void BM_ColdLoadSlotAndDraw(benchmark::State& state) {
  Prepare();
  {
    CBenchEngine first;
    first.save->Save("bench.dat", true, false);
  }
  // A game that starts without the scene: only the slot brings it.
  std::ofstream(Folder() / "main.iet", std::ios::binary) << "[@]\n";
  for (auto _ : state) {
    state.PauseTiming();
    ClearPackCache();
    auto bench = std::make_unique<CBenchEngine>();
    state.ResumeTiming();
    bench->save->Load("bench.dat", false);
    bench->display->GetStage()->RenderFrame();
    state.PauseTiming();
    bench.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdLoadSlotAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
