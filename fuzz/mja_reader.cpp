// Feeds arbitrary bytes to the MJA video decoder: opening must succeed or
// fail, and playing it through, once and looped, must show frames from the
// index only, never a crash or a read outside the file.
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
#include "video/mja.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("velmora-fuzz-mja-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    velmora::SetGameDataFolder(path.string());
    return path;
  }();
  return folder;
}

void Play(bool loop) {
  auto file = std::make_shared<velmora::CFile>();
  if (file->Open("f.mja")) return;
  uint32_t now = 1000;
  velmora::CMja mja([&now] { return now; });
  auto surface = std::make_shared<velmora::CSurface>();
  int finished = 0;
  if (mja.Open(surface, file, loop, nullptr)) return;
  mja.SetOnFinish([&finished] { ++finished; });
  const auto frames = static_cast<int32_t>(mja.GetFrames().size());
  // A few draws spread over the first frames, then one far beyond the end.
  for (uint32_t step : {0u, 1u, 40u, 70u, 100u, 250u, 600000u}) {
    now += step;
    mja.Update();
    if (mja.GetShownFrame() < 0 || mja.GetShownFrame() >= frames) __builtin_trap();
  }
  if (finished > 1 || (loop && finished != 0)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(Folder() / "f.mja", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  Play(false);
  Play(true);
  return 0;
}
