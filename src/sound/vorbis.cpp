/*
 * Decodes Ogg Vorbis through vorbisfile's callback interface. The file-local callbacks cast the
 * opaque pointer back to the CVorbis and forward to SourceRead, SourceSeek and SourceTell, which
 * serve either the engine file or the in-memory copy. Open checks the stream and sizes its data.
 * LoadToMemory swaps the source and reopens the decoder. Read pulls 16-bit frames until the stream
 * ends or breaks, then hands over to the loop part when one exists.
 */
#include "sound/vorbis.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "storage/file.h"
#include "storage/file_factory.h"

namespace velmora {
namespace {

constexpr int32_t kMaxSampleRate = 384000;
// Holes in a row before a damaged stream is given up.
constexpr int kMaxHoles = 64;

size_t ReadCallback(void* buffer, size_t size, size_t count, void* source) {
  if (size == 0) return 0;
  // vorbisfile asks for count items of size bytes each; the byte count read is divided back into
  // items, so a partial item is dropped from the result.
  return static_cast<CVorbis*>(source)->SourceRead(buffer, size * count) / size;
}
int SeekCallback(void* source, ogg_int64_t offset, int whence) {
  return static_cast<CVorbis*>(source)->SourceSeek(offset, whence);
}
long TellCallback(void* source) { return static_cast<CVorbis*>(source)->SourceTell(); }

// With no close function, ov_clear leaves the source open, and the file stays with its shared
// owners.
const ov_callbacks kCallbacks = {ReadCallback, SeekCallback, nullptr, TellCallback};

}  // namespace

struct CVorbis::CDecoder {
  OggVorbis_File file{};
};

CVorbis::CVorbis(std::shared_ptr<CFileFactory> files) : m_files(std::move(files)) {}

CVorbis::~CVorbis() { CloseDecoder(); }

int32_t CVorbis::GetLoopPartSize() const { return m_loop_part.GetSize(); }

size_t CVorbis::SourceRead(void* buffer, size_t bytes) {
  if (m_in_memory) {
    // A seek may put the position past the end of the copy, which makes left negative; the clamp
    // turns that into zero bytes, which reads as end of stream.
    const int64_t left = static_cast<int64_t>(m_memory.size()) - m_memory_position;
    const size_t count = static_cast<size_t>(std::clamp<int64_t>(left, 0, INT64_MAX));
    const size_t n = std::min(bytes, count);
    if (n > 0) std::memcpy(buffer, m_memory.data() + m_memory_position, n);
    m_memory_position += static_cast<int64_t>(n);
    return n;
  }
  // The file layer takes 32-bit counts, so larger requests are capped; a negative result from the
  // file becomes 0, which vorbisfile treats as end of file.
  const int32_t request = static_cast<int32_t>(std::min<size_t>(bytes, INT32_MAX));
  return static_cast<size_t>(std::max(0, m_file->Read(buffer, request)));
}

int CVorbis::SourceSeek(int64_t offset, int whence) {
  if (m_in_memory) {
    int64_t base = 0;
    if (whence == SEEK_CUR) base = m_memory_position;
    if (whence == SEEK_END) base = static_cast<int64_t>(m_memory.size());
    const int64_t position = base + offset;
    if (position < 0) return -1;
    m_memory_position = position;
    return 0;
  }
  // The file layer seeks with 32-bit offsets, so any larger offset fails the seek.
  if (offset < INT32_MIN || offset > INT32_MAX) return -1;
  const int32_t origin = whence == SEEK_CUR   ? kSeekFromCurrent
                         : whence == SEEK_END ? kSeekFromEnd
                                              : kSeekFromStart;
  return m_file->Seek(static_cast<int32_t>(offset), origin) == 0 ? 0 : -1;
}

long CVorbis::SourceTell() {
  if (m_in_memory) return static_cast<long>(m_memory_position);
  return m_file->Tell();
}

bool CVorbis::OpenDecoder() {
  CloseDecoder();
  m_ended = false;
  // The decoder reads the stream headers from the start, so the source is put back there first;
  // m_ended is cleared so a reopened stream can play again.
  if (SourceSeek(0, SEEK_SET) != 0) return true;
  auto decoder = std::make_unique<CDecoder>();
  if (ov_open_callbacks(this, &decoder->file, nullptr, 0, kCallbacks) != 0) return true;
  m_decoder = std::move(decoder);
  return false;
}

void CVorbis::CloseDecoder() {
  if (m_decoder) ov_clear(&m_decoder->file);
  m_decoder.reset();
}

bool CVorbis::Open(const std::shared_ptr<CFile>& file) {
  m_open = false;
  m_in_memory = false;
  m_memory.clear();
  m_loop_part.Reset();
  CloseDecoder();
  if (!file || !file->IsOpen()) return true;
  m_file = file;
  if (OpenDecoder()) {
    m_file.reset();
    return true;
  }
  const vorbis_info* info = ov_info(&m_decoder->file, -1);
  const ogg_int64_t samples = ov_pcm_total(&m_decoder->file, -1);
  // The players mix mono and stereo only.
  if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate <= 0 ||
      info->rate > kMaxSampleRate || samples < 0) {
    CloseDecoder();
    m_file.reset();
    return true;
  }
  m_channels = static_cast<uint16_t>(info->channels);
  m_sample_rate = static_cast<int32_t>(info->rate);
  // Bytes are frames times channels times 2. For example, 44100 stereo frames give 176400 bytes.
  // INT32_MAX % 4 is 3, so the cap of 2147483644 is a whole number of 16-bit stereo frames.
  const int64_t size = static_cast<int64_t>(samples) * m_channels * 2;
  m_data_size = static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX - INT32_MAX % 4));
  m_open = true;

  // The loop part gets a fresh CVorbis with a null file factory, so the "_b" part cannot pair with
  // a further part.
  m_loop_part.Open(m_files.get(), *file, *this, std::make_shared<CVorbis>(nullptr));
  return false;
}

void CVorbis::LoadToMemory() {
  m_loop_part.LoadToMemory();
  if (!m_open || m_in_memory) return;
  const int32_t size = m_file->GetSize();
  if (size <= 0) return;
  std::vector<uint8_t> memory(static_cast<size_t>(size));
  // If the copy cannot be read whole, the memory buffer is dropped and the sound keeps streaming
  // from the file.
  if (m_file->Seek(0, kSeekFromStart) != 0 || m_file->Read(memory.data(), size) != size) {
    m_file->Seek(0, kSeekFromStart);
    return;
  }
  m_memory = std::move(memory);
  m_in_memory = true;
  m_memory_position = 0;
  // The decoder is reopened on the memory copy so that later reads come from it; if that fails,
  // the sound closes. Once the loop part is entered, reads go there instead, so no reopen is
  // needed.
  if (!m_loop_part.Entered() && OpenDecoder()) m_open = false;
}

int32_t CVorbis::Read(void* buffer, int32_t bytes) {
  if (m_loop_part.Entered()) return m_loop_part.Read(buffer, bytes);
  if (!m_open || !m_decoder) return -1;
  auto* out = static_cast<char*>(buffer);
  const int32_t frame = m_channels * 2;
  int32_t got = 0;
  int holes = 0;
  // Each pass needs room for at least one whole frame. The ov_read arguments ask for
  // little-endian, 2-byte, signed samples.
  while (!m_ended && bytes - got >= frame) {
    int link = 0;
    const long n = ov_read(&m_decoder->file, out + got, bytes - got, 0, 2, 1, &link);
    if (n == 0) break;
    // Up to 64 holes in a row are skipped; the 65th falls through to the negative check and ends
    // the stream.
    if (n == OV_HOLE && ++holes <= kMaxHoles) continue;
    if (n < 0) {
      m_ended = true;
      break;
    }
    const vorbis_info* info = ov_info(&m_decoder->file, link);
    // A later link with a different channel count or rate ends the stream, because the mix was set
    // up for the first link's format.
    if (info == nullptr || info->channels != m_channels || info->rate != m_sample_rate) {
      m_ended = true;
      break;
    }
    holes = 0;
    got += static_cast<int32_t>(n);
  }
  // The end of the stream, or a broken one: on into the "_b" part.
  if (got < bytes && m_loop_part.Exists() && (m_ended || bytes - got >= frame)) {
    got = m_loop_part.Continue(out, got, bytes);
  }
  return got;
}

void CVorbis::Rewind() {
  if (m_loop_part.Entered()) {
    m_loop_part.Rewind();
    return;
  }
  if (!m_open) return;
  if (m_in_memory) m_memory_position = 0;
  // Rewinding reopens the decoder at the source's start; if that fails, the sound closes.
  if (OpenDecoder()) m_open = false;
}

}  // namespace velmora
