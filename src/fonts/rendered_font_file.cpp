/*
 * Presents one entry of an .rft file as a file of its own: a window over an inner file made by the
 * factory. OpenEntry opens the inner file and picks the version, colour flag and code layout from
 * the magic; for "rft3" the layout comes from the header's CHARSET, cached per name. It then maps
 * the code to its index record and seeks to the entry. Read, Seek, Tell and GetSize then work
 * relative to that window until Close.
 */
#include "fonts/rendered_font_file.h"

#include <cstring>
#include <map>
#include <vector>

#include "storage/file_factory.h"
#include "storage/ini.h"

namespace velmora {
namespace {

// A code's record is its position in the concatenated ranges. In kRft1Ranges, 0xA1 follows the 94
// codes 0x21..0x7E, so its record is 94, and 0x8140 follows 63 more, at 157. The "rft3" tables
// begin with code 0 alone, which makes record 0 the header.
constexpr CRftCodeRange kRft0Ranges[] = {
    {0x0021, 0x007E}, {0x00A1, 0x00DF}, {0x8141, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}};
constexpr CRftCodeRange kRft1Ranges[] = {
    {0x0021, 0x007E}, {0x00A1, 0x00DF}, {0x8140, 0x9FFC}, {0xE040, 0xEAA4}, {0xF040, 0xF9FC}};
constexpr CRftCodeRange kRft3ShiftJisRanges[] = {{0x0000, 0x0000}, {0x0021, 0x007E},
                                                 {0x00A1, 0x00DF}, {0x8140, 0x9FFC},
                                                 {0xE040, 0xEAA4}, {0xF040, 0xF9FC}};
constexpr CRftCodeRange kRft3Utf8Ranges[] = {
    {0x0000, 0x0000}, {0x0021, 0x007E}, {0x0080, 0xD7FF}, {0xE000, 0xFFFF}};

// The index follows the four-byte magic. Each record is two little-endian 32-bit values, offset
// then size, so record 94 lies at byte 4 + 8 * 94 = 756.
constexpr int64_t kIndexStart = 4;
constexpr int64_t kRecordBytes = 8;
// The header entry of an "rft3" file is a short ini text.
constexpr uint32_t kMaxHeaderBytes = 1024 * 1024;

// Whether each "rft3" file (by the name it was opened with) is UTF-8.
std::map<std::string, bool, std::less<>>& EncodingTable() {
  // Lives for the whole process and is keyed by the name as passed in, so a changed file under the
  // same name keeps its first answer until ClearEncodingTable.
  static std::map<std::string, bool, std::less<>> table;
  return table;
}

uint32_t ReadUint32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
         static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

}  // namespace

std::span<const CRftCodeRange> GetRftCodeRanges(ERftLayout layout) {
  switch (layout) {
    case ERftLayout::kRft0:
      return kRft0Ranges;
    case ERftLayout::kRft1:
      return kRft1Ranges;
    case ERftLayout::kRft3ShiftJis:
      return kRft3ShiftJisRanges;
    case ERftLayout::kRft3Utf8:
      return kRft3Utf8Ranges;
  }
  return {};
}

int64_t FindRftRecord(ERftLayout layout, uint16_t code) {
  int64_t before = 0;
  for (const CRftCodeRange& range : GetRftCodeRanges(layout)) {
    if (range.start <= code && code <= range.end) return before + (code - range.start);
    before += range.end - range.start + 1;
  }
  return -1;
}

CRenderedFontFile::CRenderedFontFile(std::shared_ptr<CFileFactory> files)
    : m_files(std::move(files)) {}

CRenderedFontFile::~CRenderedFontFile() = default;

void CRenderedFontFile::ClearEncodingTable() { EncodingTable().clear(); }

// Without copy_state the copy shares only the factory and has nothing open. With it, the copy gets
// the window and its own clone of the inner file rather than sharing this one.
std::unique_ptr<CFile> CRenderedFontFile::Clone(bool copy_state) const {
  auto copy = std::make_unique<CRenderedFontFile>(m_files);
  if (copy_state) {
    copy->m_encoding = m_encoding;
    copy->m_name = m_name;
    if (m_inner) copy->m_inner = std::shared_ptr<CFile>(m_inner->Clone(true));
    copy->m_fileSize = m_fileSize;
    copy->m_entryOffset = m_entryOffset;
    copy->m_entrySize = m_entrySize;
    copy->m_version = m_version;
    copy->m_color32 = m_color32;
  }
  return copy;
}

bool CRenderedFontFile::Open(std::string_view /*name*/) { return true; }

const std::string& CRenderedFontFile::GetName() const { return m_name; }

int32_t CRenderedFontFile::GetVersion() const { return m_version; }

bool CRenderedFontFile::IsColor32() const { return m_color32; }

bool CRenderedFontFile::ReadAt(int64_t position, void* buffer, int32_t count) {
  // The bound is the whole file, not the entry window, and an inner file must already be open.
  if (position < 0 || count < 0 || position + count > m_fileSize) return false;
  if (m_inner->Seek(static_cast<int32_t>(position), kSeekFromStart) != 0) return false;
  return m_inner->Read(buffer, count) == count;
}

bool CRenderedFontFile::ReadRecord(int64_t record, uint32_t& offset, uint32_t& size) {
  uint8_t bytes[kRecordBytes];
  if (!ReadAt(kIndexStart + kRecordBytes * record, bytes, sizeof bytes)) return false;
  // The check below adds offset and size in 64 bits, so their sum cannot wrap around.
  offset = ReadUint32(bytes);
  size = ReadUint32(bytes + 4);
  // The entry must lie inside the file.
  return static_cast<int64_t>(offset) + size <= m_fileSize;
}

bool CRenderedFontFile::IsUtf8Rft3(std::string_view fileName, bool& utf8) {
  auto& table = EncodingTable();
  if (const auto it = table.find(fileName); it != table.end()) {
    utf8 = it->second;
    return true;
  }
  uint32_t offset = 0;
  uint32_t size = 0;
  // Only a successful read is cached, so a failing header is read again on the next call. Any
  // CHARSET other than exactly "UTF-8" selects the Shift-JIS layout.
  if (!ReadRecord(0, offset, size) || size > kMaxHeaderBytes) return false;
  std::string text(size, '\0');
  if (!ReadAt(offset, text.data(), static_cast<int32_t>(size))) return false;
  CIni ini(m_encoding);
  ini.Parse(text);
  utf8 = ini.GetString("FONT", "CHARSET") == "UTF-8";
  table.emplace(std::string(fileName), utf8);
  return true;
}

bool CRenderedFontFile::OpenEntry(std::string_view fileName, uint16_t code) {
  // Whatever was open goes first, so a failed call leaves the object closed.
  Close();
  if (!m_files) return true;
  std::shared_ptr<CFile> inner = m_files->Create();
  if (!inner) return true;
  inner->SetEncoding(m_encoding);
  // Open reports failure with true here. The name as given is tried first, then with ".rft"
  // appended, and the call fails only when both do.
  if (inner->Open(fileName) && inner->Open(std::string(fileName) + ".rft")) return true;
  m_inner = std::move(inner);
  m_fileSize = m_inner->GetSize();
  m_name = std::string(fileName);

  char magic[4];
  ERftLayout layout = ERftLayout::kRft0;
  bool failed = !ReadAt(0, magic, sizeof magic);
  if (!failed && std::memcmp(magic, "rft0", 4) == 0) {
    m_version = 0;
    m_color32 = false;
  } else if (!failed && std::memcmp(magic, "rft1", 4) == 0) {
    m_version = 1;
    m_color32 = false;
    layout = ERftLayout::kRft1;
  } else if (!failed && std::memcmp(magic, "rft2", 4) == 0) {
    m_version = 1;
    m_color32 = true;
    layout = ERftLayout::kRft1;
  } else if (!failed && std::memcmp(magic, "rft3", 4) == 0) {
    m_version = 3;
    m_color32 = false;
    bool utf8 = false;
    failed = !IsUtf8Rft3(fileName, utf8);
    layout = utf8 ? ERftLayout::kRft3Utf8 : ERftLayout::kRft3ShiftJis;
  } else {
    failed = true;
  }
  const int64_t record = failed ? -1 : FindRftRecord(layout, code);
  uint32_t offset = 0;
  uint32_t size = 0;
  // The final seek leaves the inner file at the entry's first byte, which Tell reports as 0.
  if (record < 0 || !ReadRecord(record, offset, size) ||
      m_inner->Seek(static_cast<int32_t>(offset), kSeekFromStart) != 0) {
    Close();
    return true;
  }
  m_entryOffset = offset;
  m_entrySize = size;
  return false;
}

int32_t CRenderedFontFile::Read(void* buffer, int32_t count) {
  if (!m_inner || count <= 0) return 0;
  const int32_t position = Tell();
  if (position < 0) return 0;
  // Reads stop at the entry's end: with a 100-byte entry, position 90 and count 50, only 10 bytes
  // are read.
  const int64_t left = static_cast<int64_t>(m_entrySize) - position;
  const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, left));
  return n > 0 ? m_inner->Read(buffer, n) : 0;
}

int32_t CRenderedFontFile::Seek(int32_t offset, int32_t origin) {
  if (!m_inner) return -1;
  const int64_t start = m_entryOffset;
  const int64_t end = start + m_entrySize;
  int64_t target = 0;
  // Only a move from the current position is kept inside the entry; a target outside it returns 0
  // without moving. Start and end targets are only kept within 0..INT32_MAX.
  switch (origin) {
    case kSeekFromStart:
      target = start + offset;
      break;
    case kSeekFromCurrent: {
      const int32_t current = m_inner->Tell();
      if (current < 0) return 0;
      target = static_cast<int64_t>(current) + offset;
      if (target < start || target > end) return 0;
      break;
    }
    case kSeekFromEnd:
      target = end + offset;
      break;
    default:
      return -1;
  }
  if (target < 0 || target > INT32_MAX) return -1;
  return m_inner->Seek(static_cast<int32_t>(target), kSeekFromStart);
}

int32_t CRenderedFontFile::Tell() {
  if (!m_inner) return -1;
  const int64_t position = m_inner->Tell();
  // An entry at offset 1000 with the inner file at 1024 reports 24. The position just past the
  // entry's last byte still counts as inside.
  if (position < 0 || position < m_entryOffset ||
      position > static_cast<int64_t>(m_entryOffset) + m_entrySize) {
    return -1;
  }
  return static_cast<int32_t>(position - m_entryOffset);
}

int32_t CRenderedFontFile::GetSize() { return m_inner ? static_cast<int32_t>(m_entrySize) : -1; }

int32_t CRenderedFontFile::Close() {
  const bool wasOpen = m_inner != nullptr;
  if (m_inner) m_inner->Close();
  m_inner.reset();
  m_fileSize = 0;
  m_entryOffset = 0;
  m_entrySize = 0;
  m_name.clear();
  // Returns 0 when something was open and -1 otherwise. m_version and m_color32 keep their last
  // values.
  return wasOpen ? 0 : -1;
}

}  // namespace velmora
