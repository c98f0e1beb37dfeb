#include "variables/velmora_variables.h"

namespace velmora {

CVelmoraVariables::~CVelmoraVariables() = default;

CVariant* CVelmoraVariables::Find(std::string_view name) {
  if (!m_frames.empty()) {
    if (CVariant* local = m_frames.back()->Find(name)) return local;
  }
  return FindOwn(name);
}

bool CVelmoraVariables::SetInt(std::string_view name, int32_t number) {
  CVariant* cell = FindOwn(name);
  if (cell != nullptr && cell->EqualsNumber(number)) return false;
  if (IsGlobalName(name)) m_globals_changed = true;
  if (cell == nullptr) cell = &FindOrCreateOwn(name);
  cell->SetInt(number);
  return false;
}

bool CVelmoraVariables::SetString(std::string_view name, std::string_view text) {
  CVariant* cell = FindOwn(name);
  if (cell != nullptr && cell->GetString() == text) return false;
  if (IsGlobalName(name)) m_globals_changed = true;
  if (cell == nullptr) cell = &FindOrCreateOwn(name);
  cell->SetString(text);
  return false;
}

void CVelmoraVariables::Delete(std::string_view name) {
  const auto note_global = [this](std::string_view removed) {
    if (IsGlobalName(removed)) m_globals_changed = true;
  };
  if (name.empty()) {
    RemoveOwnIf([&](std::string_view key) {
      if (IsSystemName(key)) return false;
      note_global(key);
      return true;
    });
    return;
  }
  if (RemoveOwn(name)) {
    note_global(name);
    return;
  }
  RemoveOwnIf([&](std::string_view key) {
    if (key.size() <= name.size() || !key.starts_with(name) || key[name.size()] != '.') {
      return false;
    }
    note_global(key);
    return true;
  });
}

void CVelmoraVariables::ClearTemporary() {
  RemoveOwnIf([](std::string_view key) { return !IsGlobalName(key) && !IsSystemName(key); });
}

CVelmoraVariables& CVelmoraVariables::PushFrame() {
  return *m_frames.emplace_back(std::make_unique<CVelmoraVariables>());
}

bool CVelmoraVariables::PopFrame() {
  if (m_frames.empty()) return true;
  m_frames.pop_back();
  return false;
}

CVelmoraVariables* CVelmoraVariables::GetTopFrame() {
  return m_frames.empty() ? nullptr : m_frames.back().get();
}

const CVelmoraVariables* CVelmoraVariables::GetTopFrame() const {
  return m_frames.empty() ? nullptr : m_frames.back().get();
}

}  // namespace velmora
