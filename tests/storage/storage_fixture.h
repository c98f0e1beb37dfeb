#pragma once
// A temporary game data folder for storage tests: files and packs are made
// in it, relative names resolve against it, and every process-wide state of
// the storage layer starts empty.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storage/encoding.h"
#include "storage/magic_path.h"
#include "storage/pack_archive.h"
#include "storage/pack_writer.h"
#include "storage/system_path.h"

namespace velmora {

inline std::vector<uint8_t> Bytes(std::string_view text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// Bytes 0, 1, 2, ... of the given length, so that a misplaced byte shows.
inline std::vector<uint8_t> Pattern(size_t length, uint8_t seed = 0) {
  std::vector<uint8_t> bytes(length);
  for (size_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + seed);
  return bytes;
}

class StorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    SetGameDataFolder(m_dir.string());
    SetDefaultNameEncoding(kEncodingUtf8);
    SetRootPackPath("");
    ClearPackCache();
    ClearMagicPaths();
  }

  void TearDown() override {
    SetGameDataFolder("");
    SetRootPackPath("");
    ClearPackCache();
    ClearMagicPaths();
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }

  // Writes a file under the game data folder (a relative path with slashes).
  void WriteFile(const std::string& relative, const std::vector<uint8_t>& bytes) {
    const std::filesystem::path path = m_dir / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(out.good()) << path;
  }

  void WritePack(const std::string& relative, const CPackWriter& writer) {
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_FALSE(writer.Build(bytes, error)) << error;
    WriteFile(relative, bytes);
  }

  std::filesystem::path m_dir;
};

}  // namespace velmora
