#pragma once
// CSaveData: the engine's save service. It writes and reads the three kinds
// of files in the save folder (slots "S", "saveg.dat" "G" with the read
// history and the "g." variables, "system.dat" "X" with the "s." variables),
// restores a slot into the engine (variables, scripts, the positions found
// again in edited scripts, then the subsystems' parts replayed under the
// restoring wait), and takes the in-memory snapshot at the end of a debug
// skip. Files go through CSaveFileStore: written whole or not at all, and
// a damaged one falls back to its backup.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "save/save_file_store.h"
#include "services/save_service.h"
#include "services/saved_part.h"

namespace velmora {

class CSaveTablesPart;
class CSerializer;
class CVelmora;

inline constexpr const char* kGlobalFileName = "saveg.dat";
inline constexpr const char* kSystemFileName = "system.dat";
inline constexpr const char* kAutoSaveFileName = "autosave.dat";

class CSaveData final : public ISaveService {
 public:
  // `no_save`: the game's NO_SAVE setting; nothing is then written.
  CSaveData(CVelmora& engine, bool no_save);

  void LoadGlobalFiles() override;
  void SaveGlobal(bool forced) override;
  void Save(std::string_view slot, bool include_backlog, bool force_global) override;
  void SaveOnWait(std::string_view slot) override;
  int GetAutoSaveMode() const override { return m_autosave_mode; }
  void SetAutoSaveMode(int mode) override { m_autosave_mode = mode; }
  void ClearReplayTables() override {}
  void SnapshotAndRestore() override;

  // Reads a file of any kind and applies it; false when it could not be read
  // (missing, or damaged without a good backup). With `save_global_first`
  // the global data is saved, forced, before. Without `show_at_once` a
  // restored picture stays on the edit pages, for a transition to bring in.
  bool Load(std::string_view file, bool save_global_first, bool show_at_once = true);

  // Reads the bytes of a save file and applies them as Load does (no
  // backup, no hook); false when they are no usable save file.
  bool ApplyBytes(const uint8_t* data, size_t size);

  CSaveFileStore& GetStore() { return m_store; }
  // The save data's own part of a slot (video and pending block).
  const std::shared_ptr<CSaveTablesPart>& GetTables() const { return m_tables; }

 private:
  enum EFileKind { kSlotFile, kGlobalFile, kSystemFile, kFileKinds };

  bool Apply(const SaveFileContents& contents, const CReplayOptions& options = {});
  void WriteSlotRecord(CSerializer& serializer, bool include_backlog);
  // Restores the engine from a slot record (a file's or the snapshot's).
  void RestoreSlot(CSerializer& serializer, const CReplayOptions& options);
  void RepairPositions();
  bool WriteFile(const std::string& name, EFileKind kind, CSerializer& serializer);
  void CallHook(int hook, const char* what, std::string_view file);

  CVelmora& m_engine;
  CSaveFileStore m_store;
  std::shared_ptr<CSaveTablesPart> m_tables;
  int32_t m_autosave_mode = 0;
  // The buffer size each file kind starts its next body with.
  std::array<int32_t, kFileKinds> m_size_hints{{4096, 4096, 4096}};
};

}  // namespace velmora
