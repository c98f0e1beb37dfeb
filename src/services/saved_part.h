#pragma once
// ISavedPart: the state one subsystem keeps in a save slot. The subsystem
// writes and reads its own fields, under the keys of the slot's engine record
// that belong to it, into the record's scope; the save data only collects
// the parts and calls them in order. After a restore has read every part and
// repaired the script positions, each part re-creates what it describes
// (layers, message layers, music) while the engine is in the restoring
// wait, in ascending replay order.

#include <cstdint>

#include "storage/serializable.h"

namespace velmora {

// Replay orders: message layers before the text effects drawn on them, the
// layers after both, then what plays.
inline constexpr int32_t kReplayMessageLayers = 10;
inline constexpr int32_t kReplayTextEffects = 20;
inline constexpr int32_t kReplayLayers = 30;
inline constexpr int32_t kReplayTweens = 40;
inline constexpr int32_t kReplayMedia = 50;

class ISavedPart : public ISerializable {
 public:
  // Where the part stands in the restore.
  virtual int32_t GetReplayOrder() const = 0;
  // Only explicit saves (the save tag, the close save) write it: the
  // automatic save at click waits leaves it out.
  virtual bool IsExplicitOnly() const { return false; }
  // Re-creates the saved state after every part was read.
  virtual void Replay() {}
};

}  // namespace velmora
