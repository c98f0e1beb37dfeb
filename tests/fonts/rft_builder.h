#pragma once
// Builds pre-rendered font files (.rft) for tests: the magic, a full index
// for the layout and the given entries.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "fonts/rendered_font_file.h"

namespace velmora {

inline void PutUint32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// `entries` maps character codes to their bytes; codes without an entry get
// a record of size 0.
inline std::vector<uint8_t> BuildRft(const std::string& magic, ERftLayout layout,
                                     const std::map<uint16_t, std::string>& entries) {
  int64_t records = 0;
  for (const CRftCodeRange& range : GetRftCodeRanges(layout))
    records += range.end - range.start + 1;
  std::vector<uint8_t> bytes(4 + 8 * static_cast<size_t>(records), 0);
  std::copy(magic.begin(), magic.end(), bytes.begin());
  for (const auto& [code, data] : entries) {
    const int64_t record = FindRftRecord(layout, code);
    if (record < 0) continue;
    PutUint32(bytes, 4 + 8 * static_cast<size_t>(record), static_cast<uint32_t>(bytes.size()));
    PutUint32(bytes, 8 + 8 * static_cast<size_t>(record), static_cast<uint32_t>(data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
  }
  return bytes;
}

}  // namespace velmora
