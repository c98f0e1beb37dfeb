/*
 * Reads uncompressed PCM WAVE files. ReadHeader walks the RIFF chunks to the format and data
 * chunks, checks the format, and records where the samples start and how many whole frames there
 * are. Read then copies raw bytes straight from the file, shrinks the data size if the file ends
 * early, and after the last byte hands over to the loop part when one exists.
 */
#include "sound/wave.h"

#include <algorithm>
#include <cstring>

#include "storage/file.h"
#include "storage/file_factory.h"

namespace velmora {
namespace {

constexpr int32_t kMaxSampleRate = 384000;

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

bool ReadExact(CFile& file, void* buffer, int32_t count) {
  return file.Read(buffer, count) == count;
}

// Reads chunk headers from the current position until one named `id`; its
// size in `size` and the file left at its contents. False when the file ends
// first. Chunks are padded to an even length.
bool FindChunk(CFile& file, const char* id, uint32_t& size) {
  const int64_t file_size = file.GetSize();
  for (;;) {
    uint8_t header[8];
    if (!ReadExact(file, header, 8)) return false;
    size = U32(header + 4);
    if (std::memcmp(header, id, 4) == 0) return true;
    // An odd size is padded by one byte. For example, a chunk of size 5 is skipped as 6 bytes plus
    // its 8-byte header.
    const int64_t next = static_cast<int64_t>(file.Tell()) + size + (size & 1);
    // A chunk that claims to run past the end of the file ends the search.
    if (next > file_size) return false;
    if (file.Seek(static_cast<int32_t>(next), kSeekFromStart) != 0) return false;
  }
}

}  // namespace

CWave::CWave(std::shared_ptr<CFileFactory> files) : m_files(std::move(files)) {}

int32_t CWave::GetLoopPartSize() const { return m_loop_part.GetSize(); }

bool CWave::ReadHeader() {
  CFile& file = *m_file;
  uint8_t riff[12];
  if (file.Seek(0, kSeekFromStart) != 0 || !ReadExact(file, riff, 12)) return true;
  if (std::memcmp(riff, "RIFF", 4) != 0 || std::memcmp(riff + 8, "WAVE", 4) != 0) return true;

  uint32_t fmt_size = 0;
  if (!FindChunk(file, "fmt ", fmt_size) || fmt_size < 16) return true;
  const int64_t fmt_start = file.Tell();
  uint8_t fmt[16];
  if (!ReadExact(file, fmt, 16)) return true;
  const uint16_t tag = U16(fmt);
  const uint16_t channels = U16(fmt + 2);
  const uint32_t rate = U32(fmt + 4);
  const uint32_t byte_rate = U32(fmt + 8);
  const uint16_t block_align = U16(fmt + 12);
  const uint16_t bits = U16(fmt + 14);
  // Tag 1 is integer PCM; the players take mono and stereo only.
  if (tag != 1 || (channels != 1 && channels != 2)) return true;
  if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return true;
  if (rate == 0 || rate > kMaxSampleRate) return true;
  const uint32_t frame = channels * (bits / 8u);
  // The derived fields must agree. For 16-bit stereo at 44100 Hz, the frame is 4 bytes, byte_rate
  // is 176400 and block_align is 4.
  if (byte_rate != frame * rate || block_align != frame) return true;

  // The format chunk may be longer than the 16 bytes read, so the search for the data chunk
  // resumes at its padded end.
  const int64_t fmt_end = fmt_start + fmt_size + (fmt_size & 1);
  if (fmt_end > file.GetSize() || file.Seek(static_cast<int32_t>(fmt_end), kSeekFromStart) != 0) {
    return true;
  }
  uint32_t data_size = 0;
  if (!FindChunk(file, "data", data_size)) return true;
  m_data_start = file.Tell();
  // A data chunk longer than the file (a truncated file, or a writer that
  // never filled the size in) plays what is there, in whole sample frames.
  const int64_t available = std::max<int64_t>(0, file.GetSize() - m_data_start);
  int64_t size = std::min<int64_t>(data_size, available);
  // For example, 1003 available bytes with 4-byte frames are cut to 1000.
  size -= size % frame;
  m_data_size = static_cast<int32_t>(size);
  m_channels = channels;
  m_bits = bits;
  m_sample_rate = static_cast<int32_t>(rate);
  return false;
}

bool CWave::Open(const std::shared_ptr<CFile>& file) {
  m_open = false;
  m_loop_part.Reset();
  if (!file || !file->IsOpen()) return true;
  m_file = file;
  if (ReadHeader()) {
    m_file.reset();
    return true;
  }
  m_position = 0;
  m_open = true;

  m_loop_part.Open(m_files.get(), *file, *this, std::make_shared<CWave>(nullptr));
  return false;
}

int32_t CWave::Read(void* buffer, int32_t bytes) {
  if (m_loop_part.Entered()) return m_loop_part.Read(buffer, bytes);
  if (!m_open) return -1;
  if (bytes <= 0) return 0;
  // wanted is 0 or less once every data byte has been read, and then no file read happens.
  const int32_t wanted = std::min(bytes, m_data_size - m_position);
  int32_t got = 0;
  if (wanted > 0) {
    got = std::max(0, m_file->Read(buffer, wanted));
    if (got < wanted) {
      // The file ended early: the data end here, in whole sample frames.
      got -= got % GetBlockAlign();
      m_data_size = m_position + got;
    }
    m_position += got;
  }
  // The loop part continues only after all data bytes are used and the buffer still has room.
  if (m_position >= m_data_size && got < bytes && m_loop_part.Exists()) {
    got = m_loop_part.Continue(buffer, got, bytes);
  }
  return got;
}

void CWave::Rewind() {
  if (m_loop_part.Entered()) {
    m_loop_part.Rewind();
    return;
  }
  if (!m_open) return;
  // m_data_start is the position just after the data chunk header, so playback restarts at the
  // first sample.
  m_file->Seek(m_data_start, kSeekFromStart);
  m_position = 0;
}

}  // namespace velmora
