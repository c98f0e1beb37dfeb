/*
 * Maps script names to parsed scripts. Find returns null for an absent name and never inserts; Get
 * inserts an empty script; Store replaces an entry and bumps the generation.
 */
#include "engine/script_cache.h"

namespace velmora {

const CParsedScript* CScriptCache::Find(std::string_view name) const {
  auto it = m_scripts.find(name);
  return it == m_scripts.end() ? nullptr : &it->second;
}

CParsedScript* CScriptCache::Find(std::string_view name) {
  auto it = m_scripts.find(name);
  return it == m_scripts.end() ? nullptr : &it->second;
}

void CScriptCache::Store(std::string name, CParsedScript script) {
  m_scripts.insert_or_assign(std::move(name), std::move(script));
  ++m_generation;
}

CParsedScript& CScriptCache::Get(std::string_view name) {
  auto it = m_scripts.find(name);
  // Unlike Store, adding an empty script here leaves the generation unchanged, because existing
  // map nodes stay where they are.
  if (it == m_scripts.end()) it = m_scripts.emplace(std::string(name), CParsedScript{}).first;
  return it->second;
}

}  // namespace velmora
