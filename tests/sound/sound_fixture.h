#pragma once
// A temporary game folder for the sound tests, and writers of small WAV and
// Ogg Vorbis files whose samples show a misplaced byte or a wrong gain.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "storage/encoding.h"
#include "storage/file_factory.h"
#include "storage/magic_path.h"
#include "storage/pack_archive.h"
#include "storage/system_path.h"

namespace velmora {

struct CWaveFormat {
  uint16_t format = 1;
  uint16_t channels = 2;
  uint32_t rate = 44100;
  uint16_t bits = 16;
  // Chunks written between "fmt " and "data" (id and contents).
  std::vector<std::pair<std::string, std::string>> extra;
  // Overrides of the header fields (0: computed).
  uint32_t byte_rate = 0;
  uint16_t block_align = 0;
  uint32_t data_size_field = 0;
};

inline void PutLE(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A WAV file of the wave_format holding the raw sample bytes `data`.
inline std::string MakeWave(const CWaveFormat& wave_format, const std::string& data) {
  const uint16_t block = static_cast<uint16_t>(wave_format.channels * (wave_format.bits / 8));
  std::string body = "WAVE";
  body += "fmt ";
  PutLE(body, 16, 4);
  PutLE(body, wave_format.format, 2);
  PutLE(body, wave_format.channels, 2);
  PutLE(body, wave_format.rate, 4);
  PutLE(body, wave_format.byte_rate ? wave_format.byte_rate : wave_format.rate * block, 4);
  PutLE(body, wave_format.block_align ? wave_format.block_align : block, 2);
  PutLE(body, wave_format.bits, 2);
  for (const auto& [id, contents] : wave_format.extra) {
    body += id;
    PutLE(body, static_cast<uint32_t>(contents.size()), 4);
    body += contents;
    if (contents.size() % 2) body.push_back('\0');
  }
  body += "data";
  PutLE(body, wave_format.data_size_field ? wave_format.data_size_field : static_cast<uint32_t>(data.size()), 4);
  body += data;
  std::string file = "RIFF";
  PutLE(file, static_cast<uint32_t>(body.size()), 4);
  return file + body;
}

// 16-bit samples, interleaved as given.
inline std::string Samples16(const std::vector<int16_t>& samples) {
  std::string out;
  for (int16_t s : samples) PutLE(out, static_cast<uint16_t>(s), 2);
  return out;
}

// `frames` stereo frames of constant value.
inline std::string Constant16(int32_t frames, int16_t left, int16_t right) {
  std::vector<int16_t> samples;
  samples.reserve(static_cast<size_t>(frames) * 2);
  for (int32_t i = 0; i < frames; ++i) {
    samples.push_back(left);
    samples.push_back(right);
  }
  return Samples16(samples);
}

class SoundTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velmora-sound-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    m_dir = pattern;
    SetGameDataFolder(m_dir.string());
    SetDefaultNameEncoding(kEncodingUtf8);
    SetRootPackPath("");
    ClearPackCache();
    ClearMagicPaths();
    m_files = std::make_shared<CVelmoraPackFileFactory>();
  }
  void TearDown() override {
    SetGameDataFolder("");
    ClearPackCache();
    ClearMagicPaths();
    std::filesystem::remove_all(m_dir);
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream(m_dir / name, std::ios::binary) << bytes;
  }
  std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // Encodes a WAV in the game folder to Ogg Vorbis with the Debian encoder;
  // false (and the test skips) when the encoder is missing.
  bool EncodeOgg(const std::string& wave_name, const std::string& ogg_name) {
#ifdef VELMORA_OGGENC
    const std::string command = std::string(VELMORA_OGGENC) + " -Q -q 4 -o '" +
                                (m_dir / ogg_name).string() + "' '" + (m_dir / wave_name).string() +
                                "'";
    return std::system(command.c_str()) == 0;
#else
    return false;
#endif
  }

  std::filesystem::path m_dir;
  std::shared_ptr<CFileFactory> m_files;
};

}  // namespace velmora
