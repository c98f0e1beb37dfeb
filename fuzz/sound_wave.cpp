// Feeds arbitrary bytes to the WAV reader through the file layer, as an
// intro file with its loop file beside it: loading must succeed or fail,
// reads must stay inside the data and end, and a rewind must work, never a
// crash, a hang or an allocation the header claims.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound/wave.h"
#include "storage/file.h"
#include "storage/file_factory.h"
#include "storage/system_path.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("velmora-fuzz-wave-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    velmora::SetGameDataFolder(path.string());
    return path;
  }();
  return folder;
}

void Write(const std::filesystem::path& path, const uint8_t* data, size_t size) {
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = Folder();
  // The first half is the intro file, the whole input its loop file.
  Write(folder / "f_a.wav", data, size / 2 + (size & 1));
  Write(folder / "f_b.wav", data, size);
  auto files = std::make_shared<velmora::CFileFactory>();
  std::shared_ptr<velmora::CFile> file = files->Create();
  if (file->Open("f_a.wav")) return 0;
  velmora::CWave wave(files);
  if (wave.Open(file)) return 0;
  const int64_t limit = static_cast<int64_t>(wave.GetDataSize()) + wave.GetLoopPartSize();
  if (wave.GetBlockAlign() <= 0 || limit > static_cast<int64_t>(size) * 2) __builtin_trap();
  std::vector<char> buffer(4099);
  for (int pass = 0; pass < 2; ++pass) {
    int64_t total = 0;
    for (;;) {
      const int32_t n = wave.Read(buffer.data(), static_cast<int32_t>(buffer.size()));
      if (n < 0 || n > static_cast<int32_t>(buffer.size())) __builtin_trap();
      if (n == 0) break;
      total += n;
      if (total > limit) __builtin_trap();
    }
    wave.Rewind();
  }
  return 0;
}
