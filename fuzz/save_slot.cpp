// Feeds arbitrary bytes to the save-slot reader as a load does: the
// container, the index, the engine record and the subsystems' parts, then
// the position repair and the replay. One engine serves every input.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/velmora.h"
#include "save/save_data.h"
#include "save/save_subsystem.h"
#include "storage/file_factory.h"

namespace {

struct CFuzzEngine {
  CFuzzEngine() {
    velmora::CEngineSettings settings;
    settings.utf8 = true;
    velmora::CEngineServices services;
    services.files = std::make_shared<velmora::CVelmoraPackFileFactory>();
    engine = std::make_unique<velmora::CVelmora>(settings, services);
    auto subsystem = std::make_shared<velmora::CSaveSubsystem>(true);
    engine->Attach(subsystem);
    engine->Boot(false);
    save = subsystem->GetSaveData();
  }
  std::unique_ptr<velmora::CVelmora> engine;
  std::shared_ptr<velmora::CSaveData> save;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static CFuzzEngine fuzz;
  fuzz.save->ApplyBytes(data, size);
  return 0;
}
