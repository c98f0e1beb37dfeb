#pragma once
// CVorbis: an Ogg Vorbis file decoded to 16-bit little-endian PCM through
// the vorbisfile API, whose reads, seeks and tells go to the engine's file
// layer (loose files and packs alike) or, after LoadToMemory, to a copy of
// the file in memory. A stream that breaks while it plays ends there, as if
// the sound had ended; one whose channel count or rate changes in a later
// link ends at that link.

#include <cstdint>
#include <memory>
#include <vector>

#include "sound/loop_part.h"
#include "sound/sound.h"

namespace velmora {

class CFileFactory;

class CVorbis final : public ISound {
 public:
  // `files` opens the "_b" part of an intro file; may be null (no pairs).
  explicit CVorbis(std::shared_ptr<CFileFactory> files);
  ~CVorbis() override;
  CVorbis(const CVorbis&) = delete;
  CVorbis& operator=(const CVorbis&) = delete;

  bool Open(const std::shared_ptr<CFile>& file) override;
  void LoadToMemory() override;
  int32_t Read(void* buffer, int32_t bytes) override;
  void Rewind() override;
  int32_t GetSampleRate() const override { return m_sample_rate; }
  int32_t GetBitsPerSample() const override { return 16; }
  uint16_t GetChannels() const override { return m_channels; }
  int32_t GetDataSize() const override { return m_data_size; }
  int32_t GetLoopPartSize() const override;

  // The callbacks' side (a C interface, so public): read, seek and tell in
  // the file or in the memory copy.
  size_t SourceRead(void* buffer, size_t bytes);
  int SourceSeek(int64_t offset, int whence);
  long SourceTell();

 private:
  struct CDecoder;
  // Opens the decoder on the source at its start; true on failure.
  bool OpenDecoder();
  void CloseDecoder();

  std::shared_ptr<CFileFactory> m_files;
  std::shared_ptr<CFile> m_file;
  std::vector<uint8_t> m_memory;
  bool m_in_memory = false;
  int64_t m_memory_position = 0;
  std::unique_ptr<CDecoder> m_decoder;
  bool m_open = false;
  // The stream broke (or changed format): reads deliver nothing more.
  bool m_ended = false;
  int32_t m_sample_rate = 0;
  uint16_t m_channels = 0;
  int32_t m_data_size = 0;
  CLoopPart m_loop_part;
};

}  // namespace velmora
