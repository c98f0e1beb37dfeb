/*
 * Saves the process glyph cache to a folder and reads it back. SaveFontCache numbers the atlas
 * pages its entries use, writes each page as a PNG, then writes the index through
 * EncodeFontCacheIndex. RestoreFontCache loads the PNG pages in number order and decodes the index
 * with the bounds-checked CReader. It then stores one clipped surface for each entry whose page
 * and rectangle check out. Encode and Decode must keep the same field order.
 */
#include "fonts/font_cache_folder.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>

#include "graphics/image_loader.h"
#include "graphics/png.h"
#include "storage/file.h"
#include "storage/file_factory.h"
#include "storage/file_system.h"

namespace velmora {
namespace {

// The smallest entry: an empty name and the eleven fixed values.
constexpr size_t kMinEntryBytes = 4 + 11 * 4;
// An index larger than this is not one the engine wrote.
constexpr int32_t kMaxIndexBytes = 256 * 1024 * 1024;

// Writes little-endian, low byte first: 0x01020304 becomes 04 03 02 01, the order in which
// CReader::U32 reassembles it.
void PutU32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
// The float's bit pattern is written unchanged, so CReader::Float reads back the same number.
void PutFloat(std::vector<uint8_t>& out, float value) {
  uint32_t bits;
  std::memcpy(&bits, &value, 4);
  PutU32(out, bits);
}

// A cursor over a borrowed byte span. Every read checks Left first and, on short input, returns
// false without moving. The position therefore never passes the end, and a truncated index fails
// instead of reading beyond it.
class CReader {
 public:
  CReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
  size_t Left() const { return m_size - m_position; }
  bool U32(uint32_t& value) {
    if (Left() < 4) return false;
    const uint8_t* p = m_data + m_position;
    value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
            static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    m_position += 4;
    return true;
  }
  bool I32(int32_t& value) {
    uint32_t bits;
    if (!U32(bits)) return false;
    value = static_cast<int32_t>(bits);
    return true;
  }
  bool Float(float& value) {
    uint32_t bits;
    if (!U32(bits)) return false;
    std::memcpy(&value, &bits, 4);
    return true;
  }
  // `count` comes from the file, and only the Left check stops a bad length from copying past the
  // data.
  bool Bytes(std::string& text, size_t count) {
    if (Left() < count) return false;
    text.assign(reinterpret_cast<const char*>(m_data + m_position), count);
    m_position += count;
    return true;
  }

 private:
  const uint8_t* m_data;
  size_t m_size;
  size_t m_position = 0;
};

// Engine names use backslashes.
std::string EngineName(std::string_view folder, const std::string& file) {
  std::string name = std::string(folder) + file;
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  return name;
}

// True on success, unlike the true-on-failure calls around it. A negative size, or one over
// kMaxIndexBytes, is refused before anything is allocated. An empty file succeeds with no bytes,
// which decoding then rejects for lacking a count. Once opened, the file is closed on every path.
bool ReadWhole(CFileFactory& files, const std::string& name, std::vector<uint8_t>& bytes) {
  const std::shared_ptr<CFile> file = files.Create();
  if (!file || file->Open(name)) return false;
  const int32_t size = file->GetSize();
  bool ok = size >= 0 && size <= kMaxIndexBytes;
  if (ok) {
    bytes.resize(static_cast<size_t>(size));
    ok = size == 0 || file->Read(bytes.data(), size) == size;
  }
  file->Close();
  return ok;
}

// Whether a rectangle of the index lies inside its page.
bool FitsPage(const CFontCacheEntry& entry, const ISurface& page) {
  const float values[] = {entry.left, entry.top, entry.right, entry.bottom};
  for (float v : values) {
    if (!std::isfinite(v)) return false;
  }
  return entry.left >= 0 && entry.top >= 0 && entry.right >= entry.left - 1 &&
         entry.bottom >= entry.top - 1 && entry.right < static_cast<float>(page.GetWidth()) &&
         entry.bottom < static_cast<float>(page.GetHeight()) && page.GetFormat() != kFormatGrey;
}

}  // namespace

void EncodeFontCacheIndex(const std::vector<CFontCacheEntry>& entries, std::vector<uint8_t>& out) {
  out.clear();
  PutU32(out, static_cast<uint32_t>(entries.size()));
  for (const CFontCacheEntry& entry : entries) {
    PutU32(out, static_cast<uint32_t>(entry.key.faceName.size()));
    out.insert(out.end(), entry.key.faceName.begin(), entry.key.faceName.end());
    PutU32(out, static_cast<uint32_t>(entry.key.size));
    PutU32(out, static_cast<uint32_t>(entry.key.shadowOffset));
    PutU32(out, static_cast<uint32_t>(entry.key.outlineWidth));
    PutU32(out, entry.key.textColour);
    PutU32(out, entry.key.shadowColour);
    PutU32(out, entry.key.outlineColour);
    PutU32(out, entry.key.styleCode);
    PutU32(out, static_cast<uint32_t>(entry.page));
    PutFloat(out, entry.left);
    PutFloat(out, entry.top);
    PutFloat(out, entry.right);
    PutFloat(out, entry.bottom);
  }
}

bool DecodeFontCacheIndex(const uint8_t* data, size_t size, std::vector<CFontCacheEntry>& entries) {
  entries.clear();
  CReader reader(data, size);
  uint32_t count = 0;
  // Each entry takes at least kMinEntryBytes (48). With 100 bytes left, a count above 2 cannot be
  // real, and refusing it keeps reserve from asking for more than the data could hold.
  if (!reader.U32(count) || count > reader.Left() / kMinEntryBytes) return true;
  // Entries are collected here first, so `entries` stays empty on any failure.
  std::vector<CFontCacheEntry> read;
  read.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    CFontCacheEntry entry;
    uint32_t length = 0;
    if (!reader.U32(length) || !reader.Bytes(entry.key.faceName, length) ||
        !reader.I32(entry.key.size) || !reader.I32(entry.key.shadowOffset) ||
        !reader.I32(entry.key.outlineWidth) || !reader.U32(entry.key.textColour) ||
        !reader.U32(entry.key.shadowColour) || !reader.U32(entry.key.outlineColour) ||
        !reader.U32(entry.key.styleCode) || !reader.I32(entry.page) || !reader.Float(entry.left) ||
        !reader.Float(entry.top) || !reader.Float(entry.right) || !reader.Float(entry.bottom)) {
      return true;
    }
    read.push_back(std::move(entry));
  }
  if (reader.Left() != 0) return true;
  entries = std::move(read);
  return false;
}

bool SaveFontCache(const CGlyphCache& cache, std::string_view folder, int32_t encoding) {
  // Pages are numbered in order of first use. The map keys each surface by address, so glyphs that
  // share an atlas share its number. A glyph without a surface keeps page -1, and restore skips
  // it.
  std::map<const ISurface*, int32_t> numbers;
  std::vector<const ISurface*> pages;
  std::vector<CFontCacheEntry> entries;
  entries.reserve(cache.GetEntries().size());
  for (const auto& [key, glyph] : cache.GetEntries()) {
    CFontCacheEntry entry;
    entry.key = key;
    if (glyph.surface) {
      const auto [it, added] =
          numbers.emplace(glyph.surface.get(), static_cast<int32_t>(pages.size()));
      if (added) pages.push_back(glyph.surface.get());
      entry.page = it->second;
    }
    entry.left = glyph.left;
    entry.top = glyph.top;
    entry.right = glyph.right;
    entry.bottom = glyph.bottom;
    entries.push_back(std::move(entry));
  }
  bool failed = false;
  std::vector<uint8_t> bytes;
  bytes.reserve(102400);
  // A page that fails sets the flag but stops neither the other pages nor the index.
  for (size_t n = 0; n < pages.size(); ++n) {
    if (CPng::Save(*pages[n], bytes) ||
        WriteFileReplacing(EngineName(folder, std::to_string(n) + ".png"), bytes.data(),
                           bytes.size(), encoding)) {
      failed = true;
    }
  }
  // Reuses the PNG buffer; Encode clears it first.
  EncodeFontCacheIndex(entries, bytes);
  if (WriteFileReplacing(EngineName(folder, "index.dat"), bytes.data(), bytes.size(), encoding)) {
    failed = true;
  }
  return failed;
}

// Page n is loaded from n.png for n = 0, 1, 2 and on, until one fails to open or decode. A gap
// therefore ends the pages, and entries on later pages are skipped. Without a factory, pages are
// memory surfaces. An unreadable or malformed index stores nothing and answers 0.
size_t RestoreFontCache(CGlyphCache& cache, std::string_view folder, CFileFactory& files,
                        IImageLoader& loader, const SurfaceFactory& factory) {
  std::vector<SurfacePtr> pages;
  for (int32_t n = 0;; ++n) {
    const std::shared_ptr<CFile> file = files.Create();
    if (!file || file->Open(EngineName(folder, std::to_string(n) + ".png"))) break;
    SurfacePtr page = factory ? factory() : MakeMemorySurface();
    const bool failed = !page || loader.Load(*page, *file, nullptr);
    file->Close();
    if (failed) break;
    pages.push_back(std::move(page));
  }
  std::vector<uint8_t> bytes;
  if (!ReadWhole(files, EngineName(folder, "index.dat"), bytes)) return 0;
  std::vector<CFontCacheEntry> entries;
  if (DecodeFontCacheIndex(bytes.data(), bytes.size(), entries)) return 0;
  size_t stored = 0;
  for (const CFontCacheEntry& entry : entries) {
    // Without its page the glyph is drawn afresh on first use instead of
    // being cached as nothing.
    if (entry.page < 0 || static_cast<size_t>(entry.page) >= pages.size()) continue;
    const SurfacePtr& page = pages[static_cast<size_t>(entry.page)];
    if (!FitsPage(entry, *page)) continue;
    // Width and height count both edges: left 10 and right 25 give 16 pixels.
    cache.Store(entry.key,
                CClippedSurface::Make(page, entry.left, entry.top, entry.right - entry.left + 1,
                                      entry.bottom - entry.top + 1));
    ++stored;
  }
  return stored;
}

}  // namespace velmora
