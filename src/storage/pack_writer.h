#pragma once
// CPackWriter: builds a pack archive of any version 0-9 from named entries,
// in exactly the layout the pack reader expects (index mask, serializer
// stream, entry scrambling with the pack key). A numbered patch pack is an
// ordinary pack written under the name "X.pfs.NNN". Entry names are stored as
// given: backslashes as separators, in the game's name encoding.

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace velmora {

class CPackWriter {
 public:
  explicit CPackWriter(int version);

  int GetVersion() const { return m_version; }
  // Adds an entry, replacing an earlier one of the same name.
  void Add(std::string name, std::vector<uint8_t> bytes);
  size_t GetEntryCount() const { return m_entries.size(); }

  // The bytes of the pack when `base` bytes precede it in its physical file
  // (offsets of versions 1-9 are positions in that file). True on failure,
  // with the fault in `error`.
  bool Build(std::vector<uint8_t>& out, std::string& error, uint32_t base = 0) const;
  // `executable` (an "MZ" file whose 32-bit field at offset 28 is 0) followed
  // by the pack and the pack's offset in the last 4 bytes.
  bool BuildAppended(const std::vector<uint8_t>& executable, std::vector<uint8_t>& out,
                     std::string& error) const;
  // Writes the pack to a file (through a temporary file renamed into place).
  bool WriteFile(const std::string& path, std::string& error) const;

 private:
  struct Entry {
    std::string name;
    std::vector<uint8_t> bytes;
  };

  bool BuildIndexBlock(uint32_t data_start, std::vector<uint8_t>& block) const;
  bool BuildVersion0Table(uint32_t base, std::vector<uint8_t>& table, std::string& error) const;

  int m_version;
  std::vector<Entry> m_entries;
  std::unordered_map<std::string, size_t> m_positions;
};

}  // namespace velmora
