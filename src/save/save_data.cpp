/*
 * Saves and restores the engine's state as three kinds of file: slot records, a global file with
 * the read history and the global-scope texts, and a system file with the system-scope texts. A
 * slot record is built by CEngineRecord, which calls back so that each saved part writes its
 * fields where its section stands among the record's keys. Loading reads through the file store
 * with IsUsable as its check, and Apply then dispatches on the type byte. A slot is read back by
 * the engine record and by each part, its positions are repaired against the current scripts, and
 * the parts replay under the restoring wait. Per-kind size hints grow with each written body, and
 * SnapshotAndRestore runs the same write and restore in memory.
 */
#include "save/save_data.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "engine/velmora.h"
#include "save/engine_record.h"
#include "save/save_tables_part.h"
#include "services/lua_service.h"
#include "services/saved_part.h"
#include "storage/serializer.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

constexpr const char* kRepairedMessage = "ロードデータを自己修復しました file:%s index:%d->%lu";
constexpr const char* kRepairFailedMessage = "ロードデータの自己修復に失敗しました file:%s index:%d";

// The parts in the order of their replay (equal orders keep attach order).
std::vector<ISavedPart*> PartsInOrder(const CEngineServices& services) {
  std::vector<ISavedPart*> parts;
  for (const auto& part : services.saved_parts) {
    // Null entries in the service's part list are skipped, so no later loop has to test for them.
    if (part) parts.push_back(part.get());
  }
  std::stable_sort(parts.begin(), parts.end(), [](const ISavedPart* a, const ISavedPart* b) {
    return a->GetReplayOrder() < b->GetReplayOrder();
  });
  return parts;
}

}  // namespace

CSaveData::CSaveData(CVelmora& engine, bool no_save)
    : m_engine(engine),
      m_store(engine.GetSettings().save_path, engine.GetEncoding(),
              [&engine](int32_t level, const std::string& utf8) {
                // The store reports in UTF-8, so the message is converted to script text and
                // passed through "%s" so that it is never read as a format.
                engine.Log(level, "%s", engine.ToScriptText(utf8).c_str());
              }) {
  // Under NO_SAVE the store refuses every write, and Load never copies a good backup back over a
  // damaged file.
  m_store.SetReadOnly(no_save);
  m_tables = std::make_shared<CSaveTablesPart>(engine);
}

bool CSaveData::WriteFile(const std::string& name, EFileKind kind, CSerializer& serializer) {
  if (m_store.IsReadOnly()) return false;
  MemoryPtr body = serializer.Finish();
  if (!body) return false;
  // The hint is grown by doubling until it covers this body or reaches 2^29. For example, 4096
  // with a 10000-byte body becomes 8192 and then 16384, the next serializer of this kind starts
  // with that size, and the cap keeps the doubling inside int32_t.
  int32_t& hint = m_size_hints[kind];
  while (hint < body->GetLength() && hint < (1 << 29)) hint *= 2;
  // Indexed by EFileKind, so this order must match the enum: slot, global, system.
  static constexpr char kTypes[kFileKinds] = {kSaveTypeSlot, kSaveTypeGlobal, kSaveTypeSystem};
  return m_store.Write(name, kTypes[kind], *body);
}

void CSaveData::CallHook(int hook, const char* what, std::string_view file) {
  // Held by reference so that a failing function clears the engine's hook name itself and is not
  // called again.
  std::string& name = m_engine.GetHookName(static_cast<CVelmora::EHook>(hook));
  ILuaService* lua = m_engine.GetServices().lua.get();
  if (name.empty() || lua == nullptr) return;
  // The copy keeps the name that was called for the log line, even if the hook's name changes
  // during the call.
  const std::string called = name;
  const CScriptBlock parameters("", "file", std::string(file), 0);
  // A true result means the call failed; the script receives one parameter, "file", holding the
  // file name.
  if (lua->CallFunction(called, &parameters.GetParameters())) {
    m_engine.Log(1, "[Lua] %s %s: %s", what, called.c_str(), lua->GetLastError().c_str());
    name.clear();
  }
}

void CSaveData::WriteSlotRecord(CSerializer& serializer, bool include_backlog) {
  const std::vector<ISavedPart*> parts = PartsInOrder(m_engine.GetServices());
  CEngineRecord(m_engine).Write(serializer, m_autosave_mode, [&](ESavedSection section) {
    for (ISavedPart* part : parts) {
      // Only the parts of the section being written are taken here, and each section's callback
      // keeps the replay order.
      if (part->GetSection() != section) continue;
      // Explicit-only parts are written only when the backlog is asked for: the save tag asks for
      // it, while SaveOnWait does not.
      if (part->IsExplicitOnly() && !include_backlog) continue;
      part->Serialize(serializer);
    }
  });
}

void CSaveData::Save(std::string_view slot, bool include_backlog, bool force_global) {
  // An empty slot name writes no slot file but still saves the global data, which is how Load
  // forces a global save.
  if (!slot.empty()) {
    // The hook runs before the record is built, so whatever it changes goes into the slot.
    CallHook(CVelmora::kHookSave, "onSave", slot);
    CSerializer serializer(false, m_size_hints[kSlotFile]);
    WriteSlotRecord(serializer, include_backlog);
    WriteFile(std::string(slot), kSlotFile, serializer);
  }
  SaveGlobal(force_global);
}

void CSaveData::SaveOnWait(std::string_view slot) { Save(slot, false, false); }

void CSaveData::SaveGlobal(bool forced) {
  CVelmoraVariables& variables = m_engine.GetVariables();
  // Only a change of a "g." variable (or a forced save) rewrites the global
  // file; the system file goes with it.
  if (!forced && !variables.IsGlobalsChanged()) return;
  if (m_store.IsReadOnly()) return;
  CSerializer global(false, m_size_hints[kGlobalFile]);
  global.WriteObject(1, m_engine.GetReadHistory());
  global.WriteTextMap(2, variables.GetTexts(CVelmoraVariables::EScope::kGlobal));
  // The changed flag is cleared only when the global file was written, so a failed write is
  // retried by the next save.
  if (WriteFile(kGlobalFileName, kGlobalFile, global)) variables.SetGlobalsChanged(false);
  // The system file is rewritten whenever the global file is, whether or not its own texts
  // changed.
  CSerializer system(false, m_size_hints[kSystemFile]);
  system.WriteTextMap(1, variables.GetTexts(CVelmoraVariables::EScope::kSystem));
  WriteFile(kSystemFileName, kSystemFile, system);
}

void CSaveData::LoadGlobalFiles() {
  // Neither load saves the global data first; a missing file just leaves the current values.
  Load(kGlobalFileName, false);
  Load(kSystemFileName, false);
}

namespace {

// A body is only used when its type is known and its index can be read: a
// file refused here is treated as damaged, and its backup is tried.
bool IsUsable(const SaveFileContents& contents) {
  if (contents.type != kSaveTypeSlot && contents.type != kSaveTypeGlobal &&
      contents.type != kSaveTypeSystem) {
    return false;
  }
  // Attach returns true on failure. The probe is thrown away, and Apply attaches the body again.
  CSerializer probe;
  return contents.body && !probe.Attach(contents.body);
}

}  // namespace

bool CSaveData::Load(std::string_view file, bool save_global_first, bool show_at_once) {
  // The save is forced, so the global file is written even when no global variable changed.
  if (save_global_first) Save({}, false, true);
  SaveFileContents contents;
  const CSaveFileStore::EResult result = m_store.Read(std::string(file), contents, IsUsable);
  // Both kRead and kFromBackup go on to apply the contents.
  if (result == CSaveFileStore::EResult::kMissing || result == CSaveFileStore::EResult::kDamaged) {
    return false;
  }
  CReplayOptions options;
  options.show_at_once = show_at_once;
  if (!Apply(contents, options)) return false;
  // The hook runs only after a successful restore, so it sees the loaded state.
  CallHook(CVelmora::kHookLoad, "onLoad", file);
  return true;
}

bool CSaveData::ApplyBytes(const uint8_t* data, size_t size) {
  SaveFileContents contents;
  std::string error;
  // DecodeSaveFile returns true on failure.
  if (DecodeSaveFile(data, size, contents, error) || !IsUsable(contents)) return false;
  return Apply(contents);
}

bool CSaveData::Apply(const SaveFileContents& contents, const CReplayOptions& options) {
  CSerializer serializer;
  if (serializer.Attach(contents.body)) return false;
  CVelmoraVariables& variables = m_engine.GetVariables();
  switch (contents.type) {
    case kSaveTypeGlobal: {
      serializer.ReadObject(1, m_engine.GetReadHistory());
      CVelmoraVariables::TextMap texts;
      // The texts are replaced only when the map could be read; a missing key leaves the current
      // variables as they are.
      if (serializer.ReadTextMap(2, texts)) {
        variables.RestoreTexts(CVelmoraVariables::EScope::kGlobal, texts);
      }
      break;
    }
    case kSaveTypeSystem: {
      CVelmoraVariables::TextMap texts;
      if (serializer.ReadTextMap(1, texts)) {
        variables.RestoreTexts(CVelmoraVariables::EScope::kSystem, texts);
      }
      break;
    }
    // IsUsable admits only three types, so this case is the slot.
    default:
      RestoreSlot(serializer, options);
      break;
  }
  return true;
}

void CSaveData::RepairPositions() {
  auto repair = [this](CCaret& caret) {
    // The script is loaded first so that its blocks exist to look the position up in; an unfound
    // script leaves the caret as saved.
    m_engine.LoadScript(caret.file);
    const CParsedScript* script = m_engine.GetScripts().Find(caret.file);
    if (script == nullptr) return;
    // Taken before Repair, because Repair may change the index that the messages report.
    const int32_t old_index = caret.index;
    switch (caret.Repair(script->blocks)) {
      case CCaret::ERepair::kMoved:
        m_engine.Log(2, kRepairedMessage, caret.file.c_str(), old_index,
                     static_cast<unsigned long>(caret.index));
        break;
      case CCaret::ERepair::kLost:
        m_engine.Log(1, kRepairFailedMessage, caret.file.c_str(), old_index);
        break;
      case CCaret::ERepair::kStands:
        break;
    }
  };
  // The callers' positions on the call stack are repaired first, then the current caret.
  for (CCaret& caret : m_engine.GetCallStack()) repair(caret);
  repair(m_engine.GetCaret());
}

void CSaveData::RestoreSlot(CSerializer& serializer, const CReplayOptions& options) {
  // The variable store clears the temporary variables itself before it
  // restores the game variables and its frames.
  CEngineRecord(m_engine).Read(serializer, m_autosave_mode);
  const std::vector<ISavedPart*> parts = PartsInOrder(m_engine.GetServices());
  for (ISavedPart* part : parts) part->Deserialize(serializer);
  RepairPositions();
  // Under the restoring wait the replayed tags cannot start waits of their
  // own; leaving it returns to the reason the position was saved with.
  m_engine.SetWaitReason(kWaitRestoring);
  for (ISavedPart* part : parts) part->Replay(options);
  m_engine.RestoreWaitReason();
  m_engine.SwitchAutoMode(false, true);
  m_engine.SwitchCommandSkip(false, true);
  m_engine.SwitchControlSkip(false);
}

void CSaveData::SnapshotAndRestore() {
  // Keyed, like a slot body (but never compressed or written): every part
  // then reads its own fields by key, whatever it chose to leave out.
  CSerializer serializer(false, m_size_hints[kSlotFile]);
  // The backlog is included so that explicit-only parts are part of the snapshot too.
  WriteSlotRecord(serializer, true);
  MemoryPtr body = serializer.Finish();
  // When the body cannot be finished or attached, the engine is left untouched.
  if (!body) return;
  CSerializer reader;
  if (reader.Attach(body)) return;
  RestoreSlot(reader, CReplayOptions());
}

}  // namespace velmora
