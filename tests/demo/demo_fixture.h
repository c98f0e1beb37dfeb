#pragma once
// Helpers of the demo tests: running programs, reading pictures and files.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "graphics/png.h"
#include "layers/surface.h"

namespace velmora::demo_test {

namespace fs = std::filesystem;

// The demo as the build assembles it, and its scripted input.
inline const fs::path kGame = fs::path(VELMORA_BINARY_DIR) / "games/demo";
inline const fs::path kPack = fs::path(VELMORA_BINARY_DIR) / "games/demo-pack/demo.pfs";
inline const fs::path kInput = fs::path(VELMORA_SOURCE_DIR) / "games/demo/input";

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteText(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Runs a shell command; its exit status, or -1 when it did not exit.
inline int RunCommand(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

inline std::string Quote(const fs::path& path) { return "'" + path.string() + "'"; }

// A PNG file as a surface; null when it cannot be read.
inline std::unique_ptr<CSurface> ReadPng(const fs::path& path) {
  const std::string bytes = ReadText(path);
  auto surface = std::make_unique<CSurface>();
  if (bytes.empty() || CPng().Decode(*surface, reinterpret_cast<const uint8_t*>(bytes.data()),
                                     bytes.size(), nullptr)) {
    return nullptr;
  }
  return surface;
}

// A folder of its own under the system's temporary folder, removed at the end.
class CScratch {
 public:
  explicit CScratch(const std::string& name)
      : m_path(fs::temp_directory_path() /
               ("velmora-demo-" + name + "-" + std::to_string(::getpid()))) {
    fs::remove_all(m_path);
    fs::create_directories(m_path);
  }
  ~CScratch() { fs::remove_all(m_path); }
  CScratch(const CScratch&) = delete;
  CScratch& operator=(const CScratch&) = delete;
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

}  // namespace velmora::demo_test
