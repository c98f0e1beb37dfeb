/*
 * Lays out a pack archive from the entries a CPackWriter holds, into a byte vector, after an
 * executable, or into a file. BuildHead checks the version and the int32 offset ceiling, builds
 * the index (a fixed-record table for version 0, a serializer stream for versions 1-9), takes the
 * scrambling key from the unmasked index and masks the index when the version asks. EmitEntry then
 * produces each entry's bytes in entry order, scrambled with that key. The order of entries is the
 * order of their first Add or AddFile, and the offsets in the index follow it. Every bool method
 * returns true on failure.
 */
#include "storage/pack_writer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <limits>

#include "storage/serializer.h"
#include "storage/encoding.h"
#include "storage/file_system.h"
#include "storage/pack_file.h"
#include "storage/pack_format.h"

namespace velmora {
namespace {

// Offsets and sizes are stored as int32 fields, so the leading bytes, the header, the index and
// all entry data together must stay at or below this value.
constexpr uint64_t kMaxOffset = std::numeric_limits<int32_t>::max();

// Little-endian store into bytes that already exist; `out` must hold at least at + 4 bytes.
// Example: 0x01020304 is stored as 04 03 02 01.
void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Grows the vector by four bytes first, so the value always lands at its end.
void AppendU32(std::vector<uint8_t>& out, uint32_t value) {
  out.resize(out.size() + 4);
  PutU32(out, out.size() - 4, value);
}

}  // namespace

// The version is only checked when a head is built, so a writer with a bad version still takes
// entries and fails later in Build or WriteFile.
CPackWriter::CPackWriter(int version) : m_version(version) {}

// A repeated name overwrites the earlier entry in place, keeping the earlier position, so its data
// still follow the entries added before it. The name is copied into the entry before it is moved
// into m_positions.
void CPackWriter::Add(std::string name, std::vector<uint8_t> bytes) {
  const uint64_t size = bytes.size();
  Entry entry{name, std::move(bytes), std::string(), size};
  if (auto it = m_positions.find(name); it != m_positions.end()) {
    m_entries[it->second] = std::move(entry);
    return;
  }
  m_positions.emplace(std::move(name), m_entries.size());
  m_entries.push_back(std::move(entry));
}

// Same replacement rule as Add. The entry's bytes stay empty; `size` is what the index records and
// what EmitEntry reads from the file.
void CPackWriter::AddFile(std::string name, std::string source, uint64_t size) {
  Entry entry{name, {}, std::move(source), size};
  if (auto it = m_positions.find(name); it != m_positions.end()) {
    m_entries[it->second] = std::move(entry);
    return;
  }
  m_positions.emplace(std::move(name), m_entries.size());
  m_entries.push_back(std::move(entry));
}

// Writes the entry count, then a name, offset and size per entry. Offsets begin at data_start and
// grow by each size: data_start 100 with sizes 10 and 20 gives 100 and 110. Keyed versions put the
// count under key 1; the others write a plain stream, where keys are ignored. True when the
// serializer yields no body.
bool CPackWriter::BuildIndexBlock(uint32_t data_start, std::vector<uint8_t>& block) const {
  const bool keyed = IsPackIndexKeyed(m_version);
  CSerializer serializer(!keyed);
  serializer.WriteCount(keyed ? 1 : 0, static_cast<uint32_t>(m_entries.size()));
  uint64_t offset = data_start;
  for (const Entry& entry : m_entries) {
    const auto size = static_cast<int32_t>(entry.size);
    serializer.WriteString(0, entry.name);
    // Version 1 stores offset and size as two bare int32 fields; later versions wrap them in a
    // CFileInfo object with an empty name, the name having been written just before.
    if (m_version == 1) {
      serializer.WriteInt32(0, static_cast<int32_t>(offset));
      serializer.WriteInt32(0, size);
    } else {
      serializer.WriteObject(
          0, CPackFile::CFileInfo(std::string(), static_cast<int32_t>(offset), size));
    }
    offset += entry.size;
  }
  const MemoryPtr body = serializer.Finish();
  if (!body) return true;
  block.assign(body->GetData(), body->GetData() + body->GetLength());
  return false;
}

// Fills one zeroed record per entry: the name, then offset and size as little-endian 32-bit
// fields. Offsets count from the start of the pack, so `base` plays no part; the first entry
// starts after the header and the whole table, e.g. with two entries at kPackHeaderSize + 2 *
// kPackVersion0EntrySize.
bool CPackWriter::BuildVersion0Table(uint32_t base, std::vector<uint8_t>& table,
                                     std::string& error) const {
  table.assign(m_entries.size() * kPackVersion0EntrySize, 0);
  uint64_t offset = kPackHeaderSize + table.size();  // relative to the archive base
  for (size_t i = 0; i < m_entries.size(); ++i) {
    const Entry& entry = m_entries[i];
    // The name must leave at least one zero byte of the zeroed record after it and hold no zero
    // itself, or a reader would see a shorter name.
    if (entry.name.size() >= kPackVersion0NameSize || entry.name.find('\0') != std::string::npos) {
      error = "entry name \"" + entry.name + "\" does not fit a version 0 record (259 bytes)";
      return true;
    }
    uint8_t* record = table.data() + i * kPackVersion0EntrySize;
    std::memcpy(record, entry.name.data(), entry.name.size());
    PutU32(table, i * kPackVersion0EntrySize + kPackVersion0NameSize,
           static_cast<uint32_t>(offset));
    PutU32(table, i * kPackVersion0EntrySize + kPackVersion0NameSize + 4,
           static_cast<uint32_t>(entry.size));
    offset += entry.size;
  }
  (void)base;
  return false;
}

bool CPackWriter::BuildHead(uint32_t base, std::vector<uint8_t>& head, PackKey& key,
                            std::string& error) const {
  if (m_version < 0 || m_version > kPackMaxVersion) {
    error = "version " + std::to_string(m_version) + " is not 0-9";
    return true;
  }
  uint64_t data_bytes = 0;
  for (const Entry& entry : m_entries) data_bytes += entry.size;
  if (data_bytes > kMaxOffset) {
    error = "the pack would exceed 2 GiB";
    return true;
  }

  std::vector<uint8_t> index;
  if (m_version == 0) {
    if (BuildVersion0Table(base, index, error)) return true;
  } else {
    // The block's length does not depend on the offsets it holds: build it
    // once to learn where the data start, then again with the real offsets.
    std::vector<uint8_t> probe;
    if (BuildIndexBlock(0, probe)) {
      error = "the index could not be serialized";
      return true;
    }
    // The data follow the leading bytes, the header and the index: with base 0 and a 40-byte
    // probe, the first entry sits at kPackHeaderSize + 40.
    const uint64_t data_start = uint64_t{base} + kPackHeaderSize + probe.size();
    if (data_start + data_bytes > kMaxOffset) {
      error = "the pack would exceed 2 GiB";
      return true;
    }
    // These are the same entries that serialized without failure in the probe.
    BuildIndexBlock(static_cast<uint32_t>(data_start), index);
  }
  // For version 0 this is the only bound on the table, whose size is known only here.
  if (uint64_t{base} + kPackHeaderSize + index.size() + data_bytes > kMaxOffset) {
    error = "the pack would exceed 2 GiB";
    return true;
  }

  // The key is taken from the index before the mask changes it; versions that are not scrambled
  // keep the default key, which EmitEntry does not use for them.
  key = PackKey{};
  if (IsPackScrambled(m_version)) key = ComputePackKey(index.data(), index.size());
  if (IsPackIndexMasked(m_version)) ApplyPackKey(index.data(), index.size(), kPackIndexMask, 0);

  head.clear();
  head.reserve(kPackHeaderSize + index.size());
  head.push_back('p');
  head.push_back('f');
  // The version is stored as one ASCII digit, which is why only 0-9 pass the check above.
  head.push_back(static_cast<uint8_t>('0' + m_version));
  // Version 0 stores the number of entries here, the other versions the byte length of the index
  // block.
  AppendU32(head, static_cast<uint32_t>(m_version == 0 ? m_entries.size() : index.size()));
  head.insert(head.end(), index.begin(), index.end());
  return false;
}

bool CPackWriter::EmitEntry(const Entry& entry, const PackKey& key,
                            const std::function<bool(const uint8_t*, size_t)>& put,
                            std::string& error) const {
  const bool scrambled = IsPackScrambled(m_version);
  std::vector<uint8_t> chunk;
  // An empty source marks an in-memory entry. Its bytes are copied into `chunk` because scrambling
  // changes them and the entry is const.
  if (entry.source.empty()) {
    for (size_t at = 0; at < entry.bytes.size(); at += kCopyChunkSize) {
      const size_t n = std::min(kCopyChunkSize, entry.bytes.size() - at);
      chunk.assign(entry.bytes.begin() + static_cast<ptrdiff_t>(at),
                   entry.bytes.begin() + static_cast<ptrdiff_t>(at + n));
      // The key is applied with the chunk's offset inside the entry, so each chunk continues the
      // key position of the one before instead of restarting it.
      if (scrambled) ApplyPackKey(chunk.data(), n, key, at);
      if (put(chunk.data(), n)) {
        error = "cannot write the pack";
        return true;
      }
    }
    return false;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(entry.source.c_str(), "rb"),
                                                     std::fclose);
  if (!in) {
    error = entry.source + ": cannot open the file";
    return true;
  }
  // The buffer always has at least one byte; for an empty file the loop does not run and only the
  // end check below reads.
  chunk.resize(static_cast<size_t>(std::min<uint64_t>(kCopyChunkSize, std::max<uint64_t>(entry.size, 1))));
  uint64_t done = 0;
  while (done < entry.size) {
    const size_t want = static_cast<size_t>(std::min<uint64_t>(chunk.size(), entry.size - done));
    const size_t got = std::fread(chunk.data(), 1, want, in.get());
    // A short read is either a read error or the file ending early; ferror tells the two apart for
    // the message.
    if (got != want) {
      error = entry.source + (std::ferror(in.get()) ? ": cannot read the file"
                                                    : ": the file became shorter while packing");
      return true;
    }
    if (scrambled) ApplyPackKey(chunk.data(), got, key, done);
    if (put(chunk.data(), got)) {
      error = "cannot write the pack";
      return true;
    }
    done += got;
  }
  // One more read must find end of file, so a file that grew after its size was recorded is
  // refused rather than cut short.
  if (std::fgetc(in.get()) != EOF) {
    error = entry.source + ": the file became longer while packing";
    return true;
  }
  return false;
}

// Appending to `out` never fails, so only BuildHead and unreadable source files make this fail.
// `base` only shifts the offsets of versions 1-9.
bool CPackWriter::Build(std::vector<uint8_t>& out, std::string& error, uint32_t base) const {
  PackKey key{};
  if (BuildHead(base, out, key, error)) return true;
  for (const Entry& entry : m_entries) {
    const auto put = [&out](const uint8_t* bytes, size_t length) {
      out.insert(out.end(), bytes, bytes + length);
      return false;
    };
    if (EmitEntry(entry, key, put, error)) return true;
  }
  return false;
}

bool CPackWriter::BuildAppended(const std::vector<uint8_t>& executable, std::vector<uint8_t>& out,
                                std::string& error) const {
  // The executable must be long enough to hold the four-byte field at kExecutableBaseOffset, start
  // with "MZ", and have that field all zero.
  if (executable.size() < kExecutableBaseOffset + 4 || executable[0] != 'M' ||
      executable[1] != 'Z') {
    error = "not an \"MZ\" executable";
    return true;
  }
  for (size_t i = 0; i < 4; ++i) {
    if (executable[kExecutableBaseOffset + i] != 0) {
      error = "the executable's field at offset 28 is in use";
      return true;
    }
  }
  if (executable.size() > kMaxOffset) {
    error = "the executable is too large";
    return true;
  }
  std::vector<uint8_t> pack;
  // The pack is built with base equal to the executable's length, so version 1-9 offsets are
  // positions in the combined file; the last four bytes then record where the pack starts.
  if (Build(pack, error, static_cast<uint32_t>(executable.size()))) return true;
  out = executable;
  out.insert(out.end(), pack.begin(), pack.end());
  AppendU32(out, static_cast<uint32_t>(executable.size()));
  return false;
}

bool CPackWriter::WriteFile(const std::string& path, std::string& error) const {
  std::vector<uint8_t> head;
  PackKey key{};
  // The head is built before the file is touched, so a bad version or an oversized pack never
  // reaches WriteFileReplacingWith.
  if (BuildHead(0, head, key, error)) return true;
  // Tells a failed entry, whose own message is already in `error`, from a failed head write, which
  // gets the generic message below.
  bool entry_failed = false;
  const bool failed = WriteFileReplacingWith(path, kEncodingUtf8, [&](std::FILE* stream) {
    const auto put = [stream](const uint8_t* bytes, size_t length) {
      return std::fwrite(bytes, 1, length, stream) != length;
    };
    if (put(head.data(), head.size())) return true;
    for (const Entry& entry : m_entries) {
      if (EmitEntry(entry, key, put, error)) {
        entry_failed = true;
        return true;
      }
    }
    return false;
  });
  if (failed && !entry_failed) error = "cannot write the file";
  return failed;
}

}  // namespace velmora
