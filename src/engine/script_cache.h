#pragma once
// CScriptCache: parsed scenario files by name, kept for the rest of the run
// (until discarded). A name looked up but not present behaves as a file
// without blocks.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "script/script_block.h"

namespace velmora {

struct CParsedScript {
  ScriptBlockList blocks;
  LabelTable labels;
};

class CScriptCache {
 public:
  // The cached script, or null.
  const CParsedScript* Find(std::string_view name) const;
  CParsedScript* Find(std::string_view name);
  bool Contains(std::string_view name) const { return Find(name) != nullptr; }
  // Stores (or replaces) a script under a name.
  void Store(std::string name, CParsedScript script);
  // The script under the name, added empty when absent.
  CParsedScript& Get(std::string_view name);
  void Clear() {
    m_scripts.clear();
    ++m_generation;
  }
  // Changes whenever a script is stored or the cache is cleared: a pointer
  // kept from an earlier Find or Get must be looked up again.
  uint32_t GetGeneration() const { return m_generation; }

 private:
  std::map<std::string, CParsedScript, std::less<>> m_scripts;
  uint32_t m_generation = 0;
};

}  // namespace velmora
