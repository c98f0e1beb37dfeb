// Fuzzes the precompiled reader with the header supplied: every count and
// length in the records is hostile. What reads must write back identically.
#include "script/precompiled_script.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes("KRP\0\0", 5);
  bytes.append(reinterpret_cast<const char*>(data), size);
  ScriptBlockList blocks;
  LabelTable labels;
  std::string error;
  if (ReadPrecompiledScript(bytes, blocks, labels, error)) {
    if (error.empty() || !blocks.empty() || !labels.empty()) std::abort();
    return 0;
  }
  const std::string again = WritePrecompiledScript(blocks, labels);
  ScriptBlockList blocks2;
  LabelTable labels2;
  if (ReadPrecompiledScript(again, blocks2, labels2, error)) std::abort();
  if (blocks2.size() != blocks.size() || labels2 != labels) std::abort();
  for (size_t i = 0; i < blocks.size(); ++i) {
    if (!(*blocks2[i] == *blocks[i])) std::abort();
  }
  return 0;
}
