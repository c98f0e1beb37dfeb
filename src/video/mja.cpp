#include "video/mja.h"

#include <algorithm>
#include <cstring>

#include "storage/file.h"

namespace velmora {

namespace {

constexpr int32_t kHeaderSize = 8;

bool Fail(std::string* error, const std::string& message) {
  if (error != nullptr) *error = message;
  return true;
}

uint32_t LittleEndian32(const uint8_t* bytes) {
  return uint32_t{bytes[0]} | uint32_t{bytes[1]} << 8 | uint32_t{bytes[2]} << 16 |
         uint32_t{bytes[3]} << 24;
}

// Reads `count` bytes at `offset`; false when the file has fewer.
bool ReadAt(CFile& file, int32_t offset, void* buffer, int32_t count) {
  return file.Seek(offset, kSeekFromStart) == 0 && file.Read(buffer, count) == count;
}

}  // namespace

bool CMja::Open(SurfacePtr surface, std::shared_ptr<CFile> stream, bool loop,
                std::string* error) {
  m_surface = std::move(surface);
  m_stream = std::move(stream);
  m_loop = loop;
  m_frames.clear();
  m_stopped = true;
  m_started = false;
  m_shown = -1;
  if (!m_surface || !m_stream || !m_stream->IsOpen()) return Fail(error, "MJA: no file");
  if (ReadIndex(error)) return true;
  if (ShowFrame(0, error)) return true;
  m_stopped = false;
  return false;
}

bool CMja::ReadIndex(std::string* error) {
  CFile& file = *m_stream;
  uint8_t header[kHeaderSize];
  if (!ReadAt(file, 0, header, kHeaderSize)) return Fail(error, "MJA: file too short");
  if (header[0] != 'M' || header[1] != 'J' || header[2] != 'A') {
    return Fail(error, "MJA: not an MJA file");
  }
  m_flags = header[3];
  m_fps = LittleEndian32(header + 4);
  // No rate gives no clock: the video would stand on its first frame forever.
  if (m_fps == 0) return Fail(error, "MJA: 0 frames per second");
  const int64_t size = file.GetSize();
  int64_t position = kHeaderSize;
  size_t largest_colour = 0;
  size_t largest_alpha = 0;
  // A frame counts only when its pictures are whole: a size field that
  // promises more than the file holds ends the index.
  const auto read_part = [&](int32_t& offset, int32_t& part_size) {
    uint8_t field[4];
    if (size - position < 4 || !ReadAt(file, static_cast<int32_t>(position), field, 4)) {
      return false;
    }
    const uint32_t length = LittleEndian32(field);
    if (length > size - position - 4) return false;
    offset = static_cast<int32_t>(position + 4);
    part_size = static_cast<int32_t>(length);
    position += 4 + int64_t{length};
    return true;
  };
  while (true) {
    CEntry entry;
    if (!read_part(entry.offset, entry.colour_size)) break;
    if (HasAlpha() && !read_part(entry.alpha_offset, entry.alpha_size)) break;
    largest_colour = std::max(largest_colour, static_cast<size_t>(entry.colour_size));
    largest_alpha = std::max(largest_alpha, static_cast<size_t>(entry.alpha_size));
    m_frames.push_back(entry);
  }
  if (m_frames.empty()) return Fail(error, "MJA: no frames");
  m_colour.resize(largest_colour);
  m_alpha.resize(largest_alpha);
  return false;
}

bool CMja::ShowFrame(int32_t index, std::string* error) {
  if (index == m_shown) return false;
  const CEntry& entry = m_frames[static_cast<size_t>(index)];
  if (!ReadAt(*m_stream, entry.offset, m_colour.data(), entry.colour_size) ||
      (HasAlpha() &&
       !ReadAt(*m_stream, entry.alpha_offset, m_alpha.data(), entry.alpha_size))) {
    return Fail(error, "MJA: cannot read frame " + std::to_string(index));
  }
  std::string why;
  if (m_jpg.Decode(m_decoded, m_colour.data(), static_cast<size_t>(entry.colour_size),
                   HasAlpha() ? m_alpha.data() : nullptr, static_cast<size_t>(entry.alpha_size),
                   &why)) {
    return Fail(error, "MJA: frame " + std::to_string(index) + ": " + why);
  }
  // A greyscale colour picture is shown opaque, as grey.
  const bool grey = m_decoded.GetFormat() == kFormatGrey;
  const int32_t format = grey ? kFormatOpaque : m_decoded.GetFormat();
  const int32_t width = m_decoded.GetWidth();
  const int32_t height = m_decoded.GetHeight();
  ISurface& target = *m_surface;
  if (m_shown < 0) {
    if (target.Create(width, height, format, 0)) return Fail(error, "MJA: picture too large");
  } else if (target.GetWidth() != width || target.GetHeight() != height ||
             target.GetFormat() != format) {
    // The layer keeps the size of the first frame.
    return Fail(error, "MJA: frame " + std::to_string(index) + " differs in size or format");
  }
  target.Lock();
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = target.GetRow(y);
    const uint8_t* in = m_decoded.GetRow(y);
    if (out == nullptr || in == nullptr) return Fail(error, "MJA: no pixels");
    if (grey) {
      for (int32_t x = 0; x < width; ++x) {
        out[x * 4] = out[x * 4 + 1] = out[x * 4 + 2] = in[x];
        out[x * 4 + 3] = 0xFF;
      }
    } else {
      std::memcpy(out, in, static_cast<size_t>(width) * 4);
    }
  }
  target.ExtendEdges();
  m_shown = index;
  return false;
}

void CMja::Update() {
  if (m_stopped) return;
  const uint32_t now = m_clock();
  if (!m_started) {
    m_started = true;
    m_start = now;
    return;
  }
  // Whole frames since the start, in integers: k * 1000 / fps ms is when
  // frame k is due, exactly.
  const uint64_t elapsed = now - m_start;
  const uint64_t due = elapsed * m_fps / 1000;
  const uint64_t count = m_frames.size();
  if (m_loop) {
    // Every frame of a loop keeps its full time, the last one too; the
    // clock runs on, so the loop never drifts.
    ShowFrame(static_cast<int32_t>(due % count), nullptr);
    return;
  }
  const auto last = static_cast<int32_t>(count - 1);
  if (due < static_cast<uint64_t>(last)) {
    ShowFrame(static_cast<int32_t>(due), nullptr);
    return;
  }
  m_stopped = true;
  ShowFrame(last, nullptr);
  if (m_on_finish) {
    // The action may replace this very layer (and so this decoder).
    FinishAction action = std::move(m_on_finish);
    m_on_finish = nullptr;
    action();
  }
}

}  // namespace velmora
