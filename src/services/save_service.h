#pragma once
// ISaveService: what the engine asks of the save data. It knows the save
// folder, the slot files and the global and system files; it knows nothing
// of frames.

#include <string_view>

namespace velmora {

class ISaveService {
 public:
  virtual ~ISaveService() = default;

  // Loads "saveg.dat" and then "system.dat" at the first start.
  virtual void LoadGlobalFiles() = 0;
  // Saves "saveg.dat" when changed (always when forced) and "system.dat".
  virtual void SaveGlobal(bool forced) = 0;
  // Saves the engine into `slot` (empty: no slot file), with the backlog
  // when asked, then the global data (always when forced). The close of the
  // window uses it with the backlog, forced.
  virtual void Save(std::string_view slot, bool include_backlog, bool force_global) = 0;
  // The save check made on entering a click wait or a stop: the global data
  // when changed, and `slot` (empty: none) in the automatic-save mode.
  virtual void SaveOnWait(std::string_view slot) = 0;
  virtual int GetAutoSaveMode() const = 0;
  virtual void SetAutoSaveMode(int mode) = 0;
  // Forgets the replay tables of the slot being restored.
  virtual void ClearReplayTables() = 0;
  // Writes the whole engine state into memory as a slot and restores it at
  // once (the end of a debug skip).
  virtual void SnapshotAndRestore() = 0;
};

}  // namespace velmora
