// Feeds arbitrary bytes to the pre-rendered font reader as an .rft file:
// every entry it opens must lie inside the file, reads stay in the entry,
// and the font source renders or refuses each code without crashing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "fonts/rendered_font.h"
#include "fonts/rendered_font_file.h"
#include "graphics/png.h"
#include "storage/encoding.h"
#include "storage/file_factory.h"

namespace {

// A read-only file over the fuzz input, whatever its name.
class CMemoryFile final : public velmora::CFile {
 public:
  // The file does not own the bytes; they must outlive every file and factory made from them.
  CMemoryFile(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  // Opening any name succeeds and rewinds, so every name sees the whole fuzz input.
  bool Open(std::string_view name) override {
    m_open = true;
    m_position = 0;
    m_name = std::string(name);
    return false;
  }
  int32_t Read(void* buffer, int32_t count) override {
    // Reads past the end, of zero or negative counts, or on a closed file return 0 rather than
    // failing.
    if (!m_open || count <= 0 || m_position >= m_size) return 0;
    const size_t n = std::min(static_cast<size_t>(count), m_size - m_position);
    std::memcpy(buffer, m_data + m_position, n);
    m_position += n;
    return static_cast<int32_t>(n);
  }
  int32_t Seek(int32_t offset, int32_t origin) override {
    if (!m_open) return -1;
    // Origin 0 counts from the start, 1 from the current position and any other value from the
    // end. A target before the start is refused, but a target past the end is accepted and later
    // reads return 0.
    const int64_t base = origin == 0   ? 0
                         : origin == 1 ? static_cast<int64_t>(m_position)
                                       : static_cast<int64_t>(m_size);
    const int64_t target = base + offset;
    if (target < 0) return -1;
    m_position = static_cast<size_t>(target);
    return 0;
  }
  // Tell and GetSize return -1 on a closed file. The size cast is safe because inputs over 4 MiB
  // are skipped.
  int32_t Tell() override { return m_open ? static_cast<int32_t>(m_position) : -1; }
  int32_t GetSize() override { return m_open ? static_cast<int32_t>(m_size) : -1; }
  int32_t Close() override {
    const bool was = m_open;
    m_open = false;
    return was ? 0 : -1;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
  bool m_open = false;
};

class CMemoryFactory final : public velmora::CFileFactory {
 public:
  CMemoryFactory(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  // Each Create returns a fresh file with its own position over the same bytes.
  std::shared_ptr<velmora::CFile> Create() override {
    return std::make_shared<CMemoryFile>(m_data, m_size);
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
};

constexpr uint16_t kCodes[] = {0x0000, 0x0020, 0x0021, 0x0041, 0x007E, 0x00A1, 0x8140,
                               0x82A0, 0x9FFC, 0xE040, 0xF9FC, 0x3042, 0xE000, 0xFFFF};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Inputs over 1 << 22 bytes (4,194,304) are skipped, which also keeps the size within int32_t.
  if (size > (1u << 22)) return 0;
  auto files = std::make_shared<CMemoryFactory>(data, size);
  // The encoding table is class-wide, so it is cleared before each input and each charset pass.
  // This keeps a table built from an earlier input from being used.
  velmora::CRenderedFontFile::ClearEncodingTable();
  std::vector<uint8_t> buffer(4096);
  for (const uint16_t code : kCodes) {
    velmora::CRenderedFontFile entry(files);
    // A true return means the entry could not be opened for this code, so the code is skipped.
    if (entry.OpenEntry("f.rft", code)) continue;
    const int32_t length = entry.GetSize();
    if (length < 0 || static_cast<size_t>(length) > size) __builtin_trap();
    int64_t total = 0;
    for (int32_t n; (n = entry.Read(buffer.data(), static_cast<int32_t>(buffer.size()))) > 0;)
      total += n;
    if (total > length) __builtin_trap();
    // After seeking to one byte before the end, the seek past the start must be refused or leave
    // the position there. Otherwise the read could return more than one byte and trap.
    entry.Seek(-1, velmora::kSeekFromEnd);
    entry.Seek(-100000, velmora::kSeekFromCurrent);
    if (entry.Read(buffer.data(), 16) > 1) __builtin_trap();
  }
  for (const int32_t charset : {velmora::kEncodingShiftJis, velmora::kEncodingUtf8}) {
    velmora::CRenderedFontFile::ClearEncodingTable();
    velmora::CRenderedFont font(std::make_shared<velmora::CPng>(), files, {});
    font.SetCharset(charset);
    // A true return from Select means the font was refused, so this charset pass is skipped.
    if (font.Select("f", velmora::kShiftJisCharSet, 24, false, false, false)) continue;
    for (const uint16_t code : kCodes) {
      velmora::CGlyphBitmap glyph;
      if (font.RenderGlyph(code, glyph) || !glyph.pixels) continue;
      // Touch the last byte of the bitmap the source claims.
      volatile uint8_t last =
          glyph.pixels[(glyph.height - 1) * glyph.pitch + glyph.width * glyph.bytesPerPixel - 1];
      (void)last;
    }
  }
  // Returning 0 keeps every input, including refused ones, usable by the fuzzer.
  return 0;
}
