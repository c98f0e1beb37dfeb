/*
 * A flat map of named variants. Reading a missing name gives 0 or an empty string, and writing
 * creates the cell on demand. Delete removes one name or, if that name is absent, its whole dotted
 * subtree. Lookups go through Find, which searches only this object's own map.
 */
#include "variables/variables.h"

namespace velmora {

CVariant* CVariables::Find(std::string_view name) { return FindOwn(name); }

int32_t CVariables::GetInt(std::string_view name) {
  const CVariant* cell = Find(name);
  return cell ? cell->GetInt() : 0;
}

std::string CVariables::GetString(std::string_view name) {
  const CVariant* cell = Find(name);
  return cell ? cell->GetString() : std::string();
}

// Both setters always return false here, whether the cell was created or overwritten.
bool CVariables::SetInt(std::string_view name, int32_t number) {
  FindOrCreateOwn(name).SetInt(number);
  return false;
}

bool CVariables::SetString(std::string_view name, std::string_view text) {
  FindOrCreateOwn(name).SetString(text);
  return false;
}

// An empty name clears everything. If "A" exists, only A is removed and A.0 survives. If A is
// absent, A.0 and A.size are removed, but "AB" is kept because the next character must be '.'.
void CVariables::Delete(std::string_view name) {
  if (name.empty()) {
    m_map.clear();
    return;
  }
  if (RemoveOwn(name)) return;
  RemoveOwnIf([name](std::string_view key) {
    return key.size() > name.size() && key.starts_with(name) && key[name.size()] == '.';
  });
}

CVariant* CVariables::FindOwn(std::string_view name) {
  const auto it = m_map.find(name);
  return it == m_map.end() ? nullptr : &it->second;
}

CVariant& CVariables::FindOrCreateOwn(std::string_view name) {
  const auto it = m_map.find(name);
  if (it != m_map.end()) return it->second;
  return m_map.try_emplace(std::string(name)).first->second;
}

bool CVariables::RemoveOwn(std::string_view name) {
  const auto it = m_map.find(name);
  if (it == m_map.end()) return false;
  m_map.erase(it);
  return true;
}

}  // namespace velmora
