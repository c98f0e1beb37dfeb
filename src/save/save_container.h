#pragma once
// The container of every save file: the magic "BOW", a type byte ("S" save
// slot, "G" global file, "X" system file), the data version (1003 when we
// write), the length of the uncompressed body, and the body as one zlib
// stream. Readers accept versions 1001 to 1099: 1001 carries the body
// uncompressed after an 8-byte header. Version 1000 used a layout of its own
// that we do not read.

#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/memory.h"

namespace velmora {

inline constexpr int32_t kSaveDataVersion = 1003;
inline constexpr char kSaveTypeSlot = 'S';
inline constexpr char kSaveTypeGlobal = 'G';
inline constexpr char kSaveTypeSystem = 'X';

struct SaveFileContents {
  char type = 0;
  int32_t version = 0;
  MemoryPtr body;
};

// The bytes of a save file holding `body`, compressed at level 9.
MemoryPtr EncodeSaveFile(char type, const CMemory& body);

// Reads a save file. Returns true on failure with a reason in `error`
// (no magic, unsupported version, truncated or corrupt body, wrong length).
bool DecodeSaveFile(const uint8_t* data, size_t size, SaveFileContents& out, std::string& error);

}  // namespace velmora
