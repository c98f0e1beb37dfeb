/*
 * Implements the scoped store. Reads try the top local frame and then the own map. Writes and
 * deletions touch only the own map and raise the globals flag when a "g." variable gets a new
 * value or is removed. Serialization writes the quote characters and the game variables as text.
 * Only a non-frame store also writes its frames as nested objects, and on reading it rebuilds them
 * the same way.
 */
#include "variables/velmora_variables.h"

#include "storage/serializer.h"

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
  // FindOwn is used, so a frame variable of the same name is not compared. Because EqualsNumber
  // accepts numeric text, a cell holding "05" counts as equal to 5 and stays text.
  if (cell != nullptr && cell->EqualsNumber(number)) return false;
  // The flag is raised only when the value differs or the variable is new.
  if (IsGlobalName(name)) m_globals_changed = true;
  if (cell == nullptr) cell = &FindOrCreateOwn(name);
  cell->SetInt(number);
  return false;
}

bool CVelmoraVariables::SetString(std::string_view name, std::string_view text) {
  CVariant* cell = FindOwn(name);
  // The text form is compared, so the number 12 given "12" is left unchanged as a number.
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
  // The exact name wins: Delete("a") with "a" present leaves "a.b" in place.
  if (RemoveOwn(name)) {
    note_global(name);
    return;
  }
  RemoveOwnIf([&](std::string_view key) {
    // The key must continue with '.' right after the name. Delete("a") removes "a.b" but not "ab".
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
  // Frames live in a deque of unique_ptr, so the returned reference stays valid until that frame
  // is popped or the frames are cleared.
  CVelmoraVariables& frame = *m_frames.emplace_back(std::make_unique<CVelmoraVariables>());
  frame.m_is_frame = true;
  return frame;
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

CVelmoraVariables::EScope CVelmoraVariables::GetScope(std::string_view name) {
  if (IsGlobalName(name)) return EScope::kGlobal;
  if (IsSystemName(name)) return EScope::kSystem;
  if (IsTemporaryName(name)) return EScope::kTemporary;
  return EScope::kGame;
}

CVelmoraVariables::TextMap CVelmoraVariables::GetTexts(EScope scope) const {
  TextMap texts;
  for (const auto& [name, value] : GetMap()) {
    // Only own cells are read, never frames. For a number cell, GetString also fills its cache.
    if (GetScope(name) == scope) texts.emplace(name, value.GetString());
  }
  return texts;
}

void CVelmoraVariables::RestoreTexts(EScope scope, const TextMap& texts) {
  const bool globals_changed = m_globals_changed;
  for (const auto& [name, text] : texts) {
    // Restored values become text cells, except those already equal, which keep their kind.
    if (GetScope(name) == scope) SetString(name, text);
  }
  // Only the global scope can set the flag here, since the other scopes' names never reach a "g."
  // check.
  if (scope == EScope::kGlobal) m_globals_changed = globals_changed;
}

void CVelmoraVariables::Serialize(CSerializer& serializer) const {
  serializer.WriteByteSet(kKeyQuoteCharacters, GetQuoteCharacters());
  serializer.WriteTextMap(kKeyVariables, GetTexts(EScope::kGame));
  const std::size_t count = m_is_frame ? 0 : m_frames.size();
  serializer.WriteCount(kKeyFrames, static_cast<uint32_t>(count));
  for (std::size_t i = 0; i < count; ++i) serializer.WriteObject(0, *m_frames[i]);
}

void CVelmoraVariables::Deserialize(CSerializer& serializer) {
  // A frame holds at least three counts: quotes, variables, frames.
  constexpr uint32_t kMinFrameBytes = 12;

  std::set<uint8_t> quotes;
  if (serializer.ReadByteSet(kKeyQuoteCharacters, quotes)) SetQuoteCharacters(quotes);
  // This runs before the variables field is read, so game and "t." variables absent from the data
  // do not survive.
  ClearTemporary();
  TextMap texts;
  if (serializer.ReadTextMap(kKeyVariables, texts)) RestoreTexts(EScope::kGame, texts);
  uint32_t count = 0;
  // A frame returns here, so it keeps no frames of its own. The current frames are discarded only
  // once a count has been read.
  if (!serializer.ReadCount(kKeyFrames, count, kMinFrameBytes) || m_is_frame) return;
  m_frames.clear();
  for (uint32_t i = 0; i < count; ++i) {
    auto frame = std::make_unique<CVelmoraVariables>();
    frame->m_is_frame = true;
    // A frame that fails to read is dropped and later frames are not read; frames read before it
    // stay.
    if (!serializer.ReadObject(0, *frame)) break;
    m_frames.push_back(std::move(frame));
  }
}

}  // namespace velmora
