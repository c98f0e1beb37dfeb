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

// The memory functions zlib works with (its alloc_func and free_func); the
// defaults when not given. Tests give failing ones.
struct TZlibMemory {
  void* (*allocate)(void* opaque, unsigned items, unsigned size) = nullptr;
  void (*release)(void* opaque, void* address) = nullptr;
  void* opaque = nullptr;
};

// The bytes of a save file holding `body`, compressed at level 9, into
// `file`. Returns true on failure with the reason in `error` (zlib could not
// start or finish the compression); `file` is then left empty, so a failed
// compression never becomes a file that looks valid.
bool EncodeSaveFile(char type, const CMemory& body, MemoryPtr& file, std::string& error,
                    const TZlibMemory& memory = {});

// Reads a save file. Returns true on failure with a reason in `error`
// (no magic, unsupported version, truncated or corrupt body, wrong length).
bool DecodeSaveFile(const uint8_t* data, size_t size, SaveFileContents& out, std::string& error);

}  // namespace velmora
