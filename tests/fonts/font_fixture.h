/*
 * Gives each font test its own empty game data folder under the system temporary directory, named
 * by process id and test name. SetUp points the game data folder and a new file factory at it, and
 * TearDown resets the folder and the saved name encoding, then deletes the directory. The helpers
 * write raw bytes into the folder and copy system font files into it, so tests can build good or
 * damaged font data by file name.
 */
#pragma once
// A temporary game data folder for font tests, with the IPA fonts of the
// system's Debian packages at hand (scripts/install-deps installs them).

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "storage/encoding.h"
#include "storage/file_factory.h"
#include "storage/system_path.h"

namespace velmora {

// Absolute system paths: CopySystemFont throws through std::filesystem::copy_file when the source
// file is absent.
inline const char* const kIpaGothicPath = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
inline const char* const kIpaMinchoPath = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

inline std::vector<uint8_t> ReadSystemFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as bytes; a file that cannot be opened gives an empty vector, because the
  // stream iterator starts at its end.
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class FontFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep parallel runs and different tests in separate folders.
    m_dir = std::filesystem::temp_directory_path() /
            ("velmora_fonts_" + std::to_string(::getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears anything left by an earlier run that stopped before its TearDown.
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    SetGameDataFolder(m_dir.string());
    // Saved so that TearDown can restore it for tests that change the default name encoding.
    m_previousEncoding = GetDefaultNameEncoding();
    m_files = std::make_shared<CFileFactory>();
  }
  void TearDown() override {
    SetGameDataFolder("");
    SetDefaultNameEncoding(m_previousEncoding);
    std::filesystem::remove_all(m_dir);
  }

  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) {
    // Parent directories are created first, so names such as "lying/index.dat" work in a fresh
    // folder.
    std::filesystem::create_directories((m_dir / name).parent_path());
    std::ofstream(m_dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  void CopySystemFont(const char* from, const std::string& name) {
    // copy_file throws if the target already exists, so each name is copied once per test.
    std::filesystem::copy_file(from, m_dir / name);
  }

  std::filesystem::path m_dir;
  std::shared_ptr<CFileFactory> m_files;
  int32_t m_previousEncoding = 0;
};

}  // namespace velmora
