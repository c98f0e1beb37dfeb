#pragma once
// The precompiled form of a scenario script: "KRP", one free byte, a zero
// byte, then little-endian records: a signed record count and per record a
// type (0 block, 1 label), a name, and for blocks the line and the
// parameters. Strings are a 32-bit length, the bytes and a zero byte. Jumps
// and their hidden indexes are stored as blocks; nothing is paired or
// preprocessed on reading. This knows nothing of files.

#include <string>
#include <string_view>

#include "script/script_block.h"
#include "storage/memory.h"

namespace velmora {

// True when `bytes` start with the precompiled header ("KRP", any byte, 0).
bool IsPrecompiledScript(std::string_view bytes);

// Appends the blocks and labels of a precompiled script (header included in
// `bytes`). True on failure: a count, length or type that does not fit the
// file; `error` then says what, and blocks and labels are left empty.
bool ReadPrecompiledScript(std::string_view bytes, ScriptBlockList& blocks, LabelTable& labels,
                           std::string& error);
bool ReadPrecompiledScript(const MemoryPtr& memory, ScriptBlockList& blocks, LabelTable& labels,
                           std::string& error);

// The precompiled form of a block list and its labels; each label record is
// written just before the block it points at.
std::string WritePrecompiledScript(const ScriptBlockList& blocks, const LabelTable& labels);

}  // namespace velmora
