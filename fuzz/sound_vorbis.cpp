// Feeds arbitrary bytes to the Ogg Vorbis decoder through the file layer's
// callbacks (and again from memory): loading must succeed or fail, decoding
// must end, and a rewind must work, never a crash or a hang.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sound/vorbis.h"
#include "storage/file.h"
#include "storage/file_factory.h"
#include "storage/system_path.h"

namespace {

std::filesystem::path Folder() {
  static const std::filesystem::path folder = [] {
    auto path = std::filesystem::temp_directory_path() /
                ("velmora-fuzz-vorbis-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path);
    velmora::SetGameDataFolder(path.string());
    return path;
  }();
  return folder;
}

// Decodes up to a bound; a decoder that never ends would trip the fuzzer's
// timeout instead.
void Drain(velmora::CVorbis& sound) {
  std::vector<char> buffer(8192);
  for (int i = 0; i < 4096; ++i) {
    const int32_t n = sound.Read(buffer.data(), static_cast<int32_t>(buffer.size()));
    if (n > static_cast<int32_t>(buffer.size())) __builtin_trap();
    if (n <= 0) break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path folder = Folder();
  std::ofstream(folder / "f.ogg", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  auto files = std::make_shared<velmora::CFileFactory>();
  std::shared_ptr<velmora::CFile> file = files->Create();
  if (file->Open("f.ogg")) return 0;
  velmora::CVorbis sound(files);
  if (sound.Open(file)) return 0;
  if (sound.GetChannels() < 1 || sound.GetChannels() > 2 || sound.GetSampleRate() <= 0) {
    __builtin_trap();
  }
  Drain(sound);
  sound.Rewind();
  sound.LoadToMemory();
  Drain(sound);
  return 0;
}
