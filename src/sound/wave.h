#pragma once
// CWave: a RIFF WAVE file of integer PCM, 8, 16, 24 or 32 bits, mono or
// stereo, delivered in the file's own width (the mixer converts it). Its
// samples are read straight from the file. Every size and offset of the
// header is checked against the file: a short header, a missing "fmt " or
// "data" chunk, a compressed, floating-point or 3-channel format, other
// widths and inconsistent rates are refused; a "data" chunk that claims more bytes
// than the file holds is cut to what is there.

#include <cstdint>
#include <memory>

#include "sound/loop_part.h"
#include "sound/sound.h"

namespace velmora {

class CFileFactory;

class CWave final : public ISound {
 public:
  // `files` opens the "_b" part of an intro file; may be null (no pairs).
  explicit CWave(std::shared_ptr<CFileFactory> files);

  bool Open(const std::shared_ptr<CFile>& file) override;
  void LoadToMemory() override {}
  int32_t Read(void* buffer, int32_t bytes) override;
  void Rewind() override;
  int32_t GetSampleRate() const override { return m_sample_rate; }
  int32_t GetBitsPerSample() const override { return m_bits; }
  uint16_t GetChannels() const override { return m_channels; }
  int32_t GetDataSize() const override { return m_data_size; }
  int32_t GetLoopPartSize() const override;

 private:
  bool ReadHeader();

  std::shared_ptr<CFileFactory> m_files;
  std::shared_ptr<CFile> m_file;
  bool m_open = false;
  int32_t m_sample_rate = 0;
  uint16_t m_bits = 0;
  uint16_t m_channels = 0;
  int32_t m_data_size = 0;
  int32_t m_data_start = 0;
  int32_t m_position = 0;
  CLoopPart m_loop_part;
};

}  // namespace velmora
