// Saving and loading a slot of a typical scene: 20 picture layers with their
// properties, a message layer whose backlog holds 101 pages (two lines of 40
// Japanese characters each), and 500 game variables. Save: the record, the
// keyed body, zlib at level 9, the durable write. Load: reading, restoring, replaying
// the layers and drawing the restored frame; the cold case builds and boots
// a new engine first (not timed), as the first load after start-up.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include "../tests/text/test_font.h"
#include "animation/subsystem/animation_subsystem.h"
#include "engine/velmora.h"
#include "fonts/fonts_subsystem.h"
#include "graphics/display_subsystem.h"
#include "graphics/stage.h"
#include "layers/layers_subsystem.h"
#include "save/save_data.h"
#include "save/save_subsystem.h"
#include "services/backlog_service.h"
#include "storage/file_factory.h"
#include "storage/pack_archive.h"
#include "storage/system_path.h"
#include "text/text_subsystem.h"

namespace {

using namespace velmora;

// Built once, on first call, under the system temp directory; the scenario, the font and the save
// slots all live here.
const std::filesystem::path& Folder() {
  static const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / "velmora_bench_save";
  return folder;
}

// Builds the scenario text: 20 layers, each made with lyc and then given properties with lyprop, a
// default font, a layered message window, 105 pages of text, 500 variables, and a closing flip.
std::string SceneScript() {
  std::string script;
  for (int i = 0; i < 20; ++i) {
    const std::string id = "layer" + std::to_string(i);
    // Each layer gets its own color value: layer 0 gives 100000, and layer 2 gives 100000 + 2 *
    // 3011 = 106022.
    script += "[lyc id=" + id + " width=200 height=150 color=" +
              std::to_string(100000 + i * 3011) + "]";
    script += "[lyprop id=" + id + " left=" + std::to_string(i * 30) + " top=" +
              std::to_string(i * 20) + " alpha=0.8 xscale=1.1 rotate=3]\n";
  }
  script += "[fontdefault face=vtest size=16 rubysize=0 width=700 height=100 left=50 top=480]"
            "[chgmsg id=msg layered=1]\n";
  // 105 pages read: the backlog keeps the newest 101.
  std::string line;
  // Ten characters repeated four times make the 40-character line used on every page.
  for (int i = 0; i < 4; ++i) line += "あいうえおかきくけこ";
  for (int page = 0; page < 105; ++page) script += line + "[rt]" + line + "[rp]\n";
  script += line + "\n";
  for (int i = 0; i < 500; ++i) {
    script += "[var name=v" + std::to_string(i) + " data=\"value number " + std::to_string(i) +
              "\"]\n";
  }
  return script + "[flip][@]\n";
}

// Holds one engine set up for an 800 by 600 stage. The animation and text subsystems capture the
// display pointer and look up its layers on each call, not at construction, so they see the tree
// that exists at that moment.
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
    auto fonts = std::make_shared<CFontsSubsystem>();
    engine->Attach(fonts);
    auto shown = display;
    engine->Attach(std::make_shared<CAnimationSubsystem>(
        CAnimationSubsystem::LayersProvider([shown] { return shown->GetLayers(); })));
    engine->Attach(std::make_shared<CTextSubsystem>(
        [shown]() -> std::shared_ptr<CLayerTree> {
          // The text subsystem gets a null tree while the display has no layers.
          return shown->GetLayers() ? shown->GetLayers()->GetTree() : nullptr;
        },
        [fonts] { return fonts->CreateRenderer(); }));
    auto save_side = std::make_shared<CSaveSubsystem>();
    engine->Attach(save_side);
    engine->Boot(false);
    // The save data is fetched after Boot, from the same save subsystem that is attached to the
    // engine.
    save = save_side->GetSaveData();
    // Until the scene stands at its click wait.
    for (int i = 0; i < 3 || (engine->GetWaitReason() != kWaitClick && i < 2000); ++i) Frame();
  }
  // Advances the engine clock by 16 per frame, starting at 1000, so frames run at 1000, 1016, 1032
  // and so on. Each update is followed by drawing the stage.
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

// Wipes the folder and writes the scenario and the test font again, so every benchmark starts from
// the same files. It also resets the data folder, the root pack path and the pack cache.
void Prepare() {
  std::filesystem::remove_all(Folder());
  std::filesystem::create_directories(Folder() / "save");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // any engine reads it.
  std::ofstream(Folder() / "main.iet", std::ios::binary) << SceneScript();
  const std::vector<uint8_t> font = TestFont(true);
  std::ofstream(Folder() / "vtest_16.rft", std::ios::binary)
      .write(reinterpret_cast<const char*>(font.data()), static_cast<std::streamsize>(font.size()));
  SetGameDataFolder(Folder().string());
  SetRootPackPath("");
  ClearPackCache();
}

void BM_SaveSlot(benchmark::State& state) {
  Prepare();
  CBenchEngine bench;
  // Read before timing starts; the counter reports -1 when the backlog gives no count.
  std::optional<int32_t> pages = bench.engine->GetServices().backlog->GetPageCount();
  // Every iteration overwrites the same slot, and the bytes counter is the size of the slot after
  // the last save.
  for (auto _ : state) bench.save->Save("bench.dat", true, false);
  state.counters["pages"] = pages ? *pages : -1;
  state.counters["bytes"] =
      static_cast<double>(std::filesystem::file_size(Folder() / "save" / "bench.dat"));
}
BENCHMARK(BM_SaveSlot)->Unit(benchmark::kMillisecond);

void BM_LoadSlotAndDraw(benchmark::State& state) {
  Prepare();
  CBenchEngine bench;
  // The slot is saved once, before timing, so every timed Load reads the same file.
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
    // The block scope destroys this engine before main.iet is overwritten.
    CBenchEngine first;
    first.save->Save("bench.dat", true, false);
  }
  // A game that starts without the scene: only the slot brings it.
  std::ofstream(Folder() / "main.iet", std::ios::binary) << "[@]\n";
  for (auto _ : state) {
    // Clearing the cache and building the engine are left out of the timing, so only the load and
    // the draw are measured.
    state.PauseTiming();
    ClearPackCache();
    auto bench = std::make_unique<CBenchEngine>();
    state.ResumeTiming();
    bench->save->Load("bench.dat", false);
    bench->display->GetStage()->RenderFrame();
    // Destroying the engine is also kept out of the timing.
    state.PauseTiming();
    bench.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ColdLoadSlotAndDraw)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
