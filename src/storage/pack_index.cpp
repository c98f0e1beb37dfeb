/*
 * Reads a pack's index from a byte source into a CPackFileInfo. ReadPackIndexFile opens the file
 * and wraps it in CFilePackSource, and ReadPackIndex runs a CIndexReader. The reader finds the
 * archive base (0, or an offset stored in an executable), checks the "pf" header and version
 * digit, then reads either the fixed version-0 table or the index block. The block is unmasked,
 * the pack key is derived from it and it is parsed by the serializer. Every entry passes
 * AddEntry's range check; any fault discards the whole index, and the refusal kind says whether a
 * header was found.
 */
#include "storage/pack_index.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "storage/memory.h"

namespace velmora {
namespace {

// CFileInfo holds offset and size as int32, so larger values from the index are refused rather
// than truncated.
constexpr int64_t kMaxInt32 = std::numeric_limits<int32_t>::max();

// A little-endian field built byte by byte, so host byte order and alignment do not matter: bytes
// 01 02 00 00 give 513.
uint32_t LoadU32(const uint8_t* bytes) {
  return static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
         (static_cast<uint32_t>(bytes[2]) << 16) | (static_cast<uint32_t>(bytes[3]) << 24);
}

// A CPackSource over an open file. Pack offsets are 32-bit, so the file is
// read as far as a 32-bit position reaches.
class CFilePackSource final : public CPackSource {
 public:
  // A negative size from GetSize counts as an empty file, so every ReadAt with a non-zero length
  // fails.
  explicit CFilePackSource(CFile& file) : m_file(file), m_size(std::max(file.GetSize(), 0)) {}
  int64_t GetSize() const override { return m_size; }
  bool ReadAt(int64_t position, void* buffer, size_t length) override {
    if (position < 0 || position > m_size || static_cast<int64_t>(length) > m_size - position) {
      return false;
    }
    // The cast cannot overflow: position was checked against m_size, which came from a 32-bit
    // GetSize.
    if (m_file.Seek(static_cast<int32_t>(position), kSeekFromStart) != 0) return false;
    // A short read counts as failure.
    return m_file.Read(buffer, static_cast<int32_t>(length)) == static_cast<int32_t>(length);
  }

 private:
  CFile& m_file;
  int64_t m_size;
};

class CIndexReader {
 public:
  CIndexReader(CPackSource& source, const std::string& path, std::string* error)
      : m_source(source), m_path(path), m_error(error) {}

  CPackFile::PackFileInfoPtr Read();
  // Whether the "pf" header was found, so that a refusal means damage.
  bool FoundHeader() const { return m_found_header; }

 private:
  // Passes the fault text to the caller's string when one was given and yields null, so each
  // refusal is a single return.
  CPackFile::PackFileInfoPtr Fail(const std::string& fault) {
    if (m_error) *m_error = fault;
    return nullptr;
  }
  bool LocateArchive(int64_t& base, std::string& fault);
  bool ReadVersion0(int64_t base, uint32_t count, std::string& fault);
  bool ReadIndexBlock(int version, int64_t base, uint32_t length, std::string& fault);
  bool ReadSerializedIndex(int version, MemoryPtr block, std::string& fault);
  bool AddEntry(std::string name, int64_t offset, int64_t size, std::string& fault);

  CPackSource& m_source;
  // Held by reference, so the reader must not outlive the path given to its constructor.
  const std::string& m_path;
  std::string* m_error;
  CPackFile::PackFileInfoPtr m_index;
  bool m_found_header = false;
};

bool CIndexReader::LocateArchive(int64_t& base, std::string& fault) {
  const int64_t size = m_source.GetSize();
  uint8_t head[3] = {};
  if (!m_source.ReadAt(0, head, sizeof(head))) {
    fault = "file too short for a pack header";
    return false;
  }
  base = 0;
  // Anything not starting with 'M' is taken as a bare archive at position 0; Read then checks its
  // "pf" magic.
  if (head[0] != 'M') return true;
  if (head[1] != 'Z') {
    fault = "bad magic (neither \"pf\" nor an \"MZ\" executable)";
    return false;
  }
  uint8_t field[4] = {};
  if (!m_source.ReadAt(kExecutableBaseOffset, field, sizeof(field))) {
    fault = "executable too short for the archive offset";
    return false;
  }
  // An executable stores the archive base at byte 28; zero there means the base is in the last
  // four bytes of the file instead.
  base = LoadU32(field);
  if (base == 0) {
    if (size < 4 || !m_source.ReadAt(size - 4, field, sizeof(field))) {
      fault = "executable too short for the archive offset";
      return false;
    }
    base = LoadU32(field);
  }
  // The base must leave room for the 7-byte header, so Read's header reads stay inside the file.
  if (base + static_cast<int64_t>(kPackHeaderSize) > size) {
    fault = "archive offset " + std::to_string(base) + " lies outside the file";
    return false;
  }
  return true;
}

bool CIndexReader::AddEntry(std::string name, int64_t offset, int64_t size, std::string& fault) {
  const int64_t file_size = m_source.GetSize();
  // Comparing size with file_size - offset avoids overflow. Example: in a 1000-byte file, offset
  // 900 with size 200 is refused (200 > 100), and offset 900 with size 100 is accepted.
  if (offset < 0 || size < 0 || offset > kMaxInt32 || size > kMaxInt32 || offset > file_size ||
      size > file_size - offset) {
    fault = "entry \"" + name + "\" (offset " + std::to_string(offset) + ", size " +
            std::to_string(size) + ") lies outside the file";
    return false;
  }
  // A later record with the same name replaces an earlier one.
  m_index->m_entries.insert_or_assign(
      std::move(name),
      CPackFile::CFileInfo(m_path, static_cast<int32_t>(offset), static_cast<int32_t>(size)));
  return true;
}

bool CIndexReader::ReadVersion0(int64_t base, uint32_t count, std::string& fault) {
  const int64_t table_start = base + static_cast<int64_t>(kPackHeaderSize);
  // Computed in 64 bits: 3 entries take 804 bytes, and a count of 4,000,000,000 gives about 1.07
  // TB, which the check below refuses before anything is allocated.
  const int64_t table_length = static_cast<int64_t>(count) * kPackVersion0EntrySize;
  if (table_length > m_source.GetSize() - table_start) {
    fault = "entry count " + std::to_string(count) + " exceeds the file";
    return false;
  }
  std::vector<uint8_t> table(static_cast<size_t>(table_length));
  // With a count of zero nothing is read, and the result is a valid, empty index.
  if (!table.empty() && !m_source.ReadAt(table_start, table.data(), table.size())) {
    fault = "entry table cannot be read";
    return false;
  }
  m_index->m_entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* record = table.data() + static_cast<size_t>(i) * kPackVersion0EntrySize;
    // The name must end with a NUL within its 260 bytes; bytes after the NUL are ignored.
    const void* nul = std::memchr(record, 0, kPackVersion0NameSize);
    if (!nul) {
      fault = "entry " + std::to_string(i) + " has no terminated name";
      return false;
    }
    std::string name(reinterpret_cast<const char*>(record),
                     static_cast<size_t>(static_cast<const uint8_t*>(nul) - record));
    // Offsets are relative to the archive base, so an archive inside an executable still yields
    // file positions; sizes are not shifted.
    const int64_t offset = base + LoadU32(record + kPackVersion0NameSize);
    const int64_t size = LoadU32(record + kPackVersion0NameSize + 4);
    if (!AddEntry(std::move(name), offset, size, fault)) return false;
  }
  return true;
}

bool CIndexReader::ReadSerializedIndex(int version, MemoryPtr block, std::string& fault) {
  const bool keyed = IsPackIndexKeyed(version);
  CSerializer serializer(!keyed);
  // A true return from Attach is treated as failure.
  if (serializer.Attach(block)) {
    fault = "index block is not a valid serializer stream";
    return false;
  }
  fault = "index block is truncated";
  uint32_t count = 0;
  // Smallest element: a name (4-byte length), then offset and size (version
  // 1) or a CFileInfo with an empty path (4 + 4 + 4 bytes).
  const uint32_t min_element = version == 1 ? 12 : 16;
  // The count is read under key 1 in keyed streams and key 0 otherwise. min_element goes with it;
  // the fault text shows that a count too large for the block is refused here.
  if (!serializer.ReadCount(keyed ? 1 : 0, count, min_element)) {
    fault = "index entry count is missing or exceeds the index block";
    return false;
  }
  m_index->m_entries.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    if (!serializer.ReadString(0, name)) {
      fault = "index entry " + std::to_string(i) + " of " + std::to_string(count) +
              " is truncated (no name)";
      return false;
    }
    // Version 1 stores offset and size as plain int32 values, used as file positions without
    // adding the base. Later versions store a CFileInfo object.
    if (version == 1) {
      int32_t offset = 0;
      int32_t size = 0;
      if (!serializer.ReadInt32(0, offset) || !serializer.ReadInt32(0, size)) {
        fault = "index entry \"" + name + "\" is truncated";
        return false;
      }
      if (!AddEntry(std::move(name), offset, size, fault)) return false;
    } else {
      CPackFile::CFileInfo info;
      info.m_offset = -1;  // stays negative when the object lacks the field
      info.m_size = -1;
      if (!serializer.ReadObject(0, info)) {
        fault = "index entry \"" + name + "\" has no entry record";
        return false;
      }
      // Only the offset and size from the record are kept; AddEntry gives the entry this pack's
      // path.
      if (!AddEntry(std::move(name), info.m_offset, info.m_size, fault)) return false;
    }
  }
  return true;
}

bool CIndexReader::ReadIndexBlock(int version, int64_t base, uint32_t length, std::string& fault) {
  const int64_t block_start = base + static_cast<int64_t>(kPackHeaderSize);
  // The length is checked against the bytes after the header and against int32, which the CMemory
  // constructor takes.
  if (static_cast<int64_t>(length) > m_source.GetSize() - block_start || length > kMaxInt32) {
    fault = "index block size " + std::to_string(length) + " exceeds the file";
    return false;
  }
  auto block = std::make_shared<CMemory>(static_cast<int32_t>(length));
  if (length > 0 && !m_source.ReadAt(block_start, block->GetData(), length)) {
    fault = "index block cannot be read";
    return false;
  }
  // The mask is removed, from position 0, before the key is computed, so the key is the digest of
  // the unmasked block.
  if (IsPackIndexMasked(version)) ApplyPackKey(block->GetData(), length, kPackIndexMask, 0);
  if (IsPackScrambled(version)) {
    // Masking and scrambling are independent: versions 5 and 9 do both, 3 and 7 only mask, 4 and 8
    // only scramble.
    m_index->m_encrypted = true;
    m_index->m_key = ComputePackKey(block->GetData(), length);
  }
  return ReadSerializedIndex(version, std::move(block), fault);
}

CPackFile::PackFileInfoPtr CIndexReader::Read() {
  std::string fault;
  int64_t base = 0;
  if (!LocateArchive(base, fault)) return Fail(fault);
  uint8_t header[kPackHeaderSize] = {};
  // Only three bytes are read first, so a file with "pf" but a truncated header still counts as
  // having a header, and its refusal is damage.
  if (!m_source.ReadAt(base, header, 3)) return Fail("pack header is truncated");
  if (header[0] != 'p' || header[1] != 'f') return Fail("bad magic (not \"pf\")");
  m_found_header = true;
  if (header[2] < '0' || header[2] > '9') return Fail("bad version (not a digit)");
  if (!m_source.ReadAt(base, header, sizeof(header))) return Fail("pack header is truncated");
  const int version = header[2] - '0';
  // For version 0 this field is the entry count; for other versions it is the index block length.
  const uint32_t field = LoadU32(header + 3);

  // A fresh index for each Read. It is moved out at the end, so the reader keeps none.
  m_index = std::make_shared<CPackFile::CPackFileInfo>();
  m_index->m_path = m_path;
  m_index->m_version = version;
  const bool ok =
      version == 0 ? ReadVersion0(base, field, fault) : ReadIndexBlock(version, base, field, fault);
  if (!ok) return Fail(fault);
  return std::move(m_index);
}

}  // namespace

// A zero-length read at the end of the data succeeds and copies nothing.
bool CMemoryPackSource::ReadAt(int64_t position, void* buffer, size_t length) {
  if (position < 0 || static_cast<uint64_t>(position) > m_size || length > m_size - position) {
    return false;
  }
  if (length > 0) std::memcpy(buffer, m_data + position, length);
  return true;
}

CPackFile::PackFileInfoPtr ReadPackIndex(CPackSource& source, const std::string& path,
                                         std::string* error, EPackRefusal* refusal) {
  CIndexReader reader(source, path, error);
  CPackFile::PackFileInfoPtr index = reader.Read();
  // With no index, a seen "pf" header means damage. Without one (bad magic, short file, unusable
  // executable offset) the file is classed as not a pack.
  if (refusal) {
    *refusal = index                 ? EPackRefusal::kNone
               : reader.FoundHeader() ? EPackRefusal::kDamaged
                                      : EPackRefusal::kNotAPack;
  }
  return index;
}

CPackFile::PackFileInfoPtr ReadPackIndexFile(const std::string& path, int32_t encoding,
                                             std::string* error, EPackRefusal* refusal) {
  CFile file;
  file.SetEncoding(encoding);
  // Open signals failure with true. A file that cannot be opened is classed as missing rather than
  // as not a pack.
  if (file.Open(path)) {
    if (error) *error = "cannot open the file";
    if (refusal) *refusal = EPackRefusal::kMissing;
    return nullptr;
  }
  // The source borrows the file, which lives until this function returns.
  CFilePackSource source(file);
  return ReadPackIndex(source, path, error, refusal);
}

}  // namespace velmora
