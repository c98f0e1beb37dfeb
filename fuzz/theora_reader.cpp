// Feeds arbitrary bytes to the Theora video decoder, with and without an
// alpha video beside it (the same bytes): opening must succeed or fail, and
// playing through, once and looped, with and without skipping, must end or
// go on without a crash, a read outside a buffer or a draw that never
// returns.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "layers/surface.h"
#include "storage/file.h"
#include "storage/system_path.h"
#include "video/theora.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("velmora-fuzz-theora-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    velmora::SetGameDataFolder(path.string());
    return path;
  }();
  return folder;
}

void Play(const char* name, bool loop, bool skip) {
  auto file = std::make_shared<velmora::CFile>();
  if (file->Open(name)) return;
  uint32_t now = 1000;
  velmora::CTheora theora([&now] { return now; }, skip);
  auto surface = std::make_shared<velmora::CSurface>();
  int finished = 0;
  if (theora.Open(surface, file, loop, nullptr)) return;
  theora.SetOnFinish([&finished] { ++finished; });
  theora.SetDelayMargin(0);
  for (uint32_t step : {0u, 1u, 40u, 70u, 100u, 250u, 1000u, 5000u}) {
    now += step;
    theora.Update();
  }
  if (finished > 1 || (loop && finished != 0)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = Folder();
  for (const char* name : {"f.ogv", "g.ogv", "g_m.ogv"}) {
    std::ofstream(folder / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  // The alpha video alone would be opened as g_m_m.ogv: none.
  std::filesystem::remove(folder / "f_m.ogv");
  Play("f.ogv", false, false);
  Play("f.ogv", true, true);
  Play("g.ogv", false, true);
  return 0;
}
