#pragma once
// CPackWriter: builds a pack archive of any version 0-9 from named entries,
// in exactly the layout the pack reader expects (index mask, serializer
// stream, entry scrambling with the pack key). A numbered patch pack is an
// ordinary pack written under the name "X.pfs.NNN". Entry names are stored as
// given: backslashes as separators, in the game's name encoding.
//
// An entry holds its bytes, or names a file whose bytes are read only when
// the pack is written: WriteFile then streams each such file into the pack
// in chunks, so packing a data set never holds it in memory.

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "storage/pack_format.h"

namespace velmora {

class CPackWriter {
 public:
  explicit CPackWriter(int version);

  int GetVersion() const { return m_version; }
  // Adds an entry, replacing an earlier one of the same name.
  void Add(std::string name, std::vector<uint8_t> bytes);
  // Adds an entry whose bytes are the file at `source` (a file-system path),
  // `size` bytes long; the file must still have that size when the pack is
  // written.
  void AddFile(std::string name, std::string source, uint64_t size);
  size_t GetEntryCount() const { return m_entries.size(); }

  // The bytes of the pack when `base` bytes precede it in its physical file
  // (offsets of versions 1-9 are positions in that file). True on failure,
  // with the fault in `error`.
  bool Build(std::vector<uint8_t>& out, std::string& error, uint32_t base = 0) const;
  // `executable` (an "MZ" file whose 32-bit field at offset 28 is 0) followed
  // by the pack and the pack's offset in the last 4 bytes.
  bool BuildAppended(const std::vector<uint8_t>& executable, std::vector<uint8_t>& out,
                     std::string& error) const;
  // Writes the pack to a file (through a temporary file renamed into place),
  // streaming the entries' bytes; `path` is a file-system path. True on
  // failure, with the fault in `error`; nothing is left at `path` then.
  bool WriteFile(const std::string& path, std::string& error) const;

 private:
  struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;
    std::string source;  // when not empty, the bytes are this file's
    uint64_t size = 0;
  };

  // The header and index for a pack `base` bytes into its file, and the key
  // that scrambles the entries (versions 4, 5, 8, 9).
  bool BuildHead(uint32_t base, std::vector<uint8_t>& head, PackKey& key,
                 std::string& error) const;
  // Calls `put` with the entry's bytes, scrambled when the version says so,
  // in pieces of at most one chunk. True on failure.
  bool EmitEntry(const Entry& entry, const PackKey& key,
                 const std::function<bool(const uint8_t*, size_t)>& put,
                 std::string& error) const;
  bool BuildIndexBlock(uint32_t data_start, std::vector<uint8_t>& block) const;
  bool BuildVersion0Table(uint32_t base, std::vector<uint8_t>& table, std::string& error) const;

  int m_version;
  std::vector<Entry> m_entries;
  std::unordered_map<std::string, size_t> m_positions;
};

}  // namespace velmora
