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
// Last: a stored block runs once everything else stands again.
inline constexpr int32_t kReplayPendingBlock = 60;

// Where a part's keys stand in the slot's record, in writing order. The
// engine record writes its own keys around them.
enum class ESavedSection : int32_t {
  kMessageLayers,    // 11, 12, 63, 13, 14 (after the avoid settings)
  kBacklogSettings,  // 62, 52, 61, 17, 37, 20 (after the hide settings)
  kLayerHistory,     // 24 (after the hooks)
  kAnimation,        // 66, 67
  kSaveTables,       // 26, 53, then 28, 29
  kLayerNames,       // 64 (after the variables)
  kBacklog,          // 31
  kOwn,              // keys of a part's own, after the record's
};

// How a restore shows what it re-creates.
struct CReplayOptions {
  // The restored picture is shown at once; otherwise it stays on the edit
  // pages for a transition to bring in over the picture on screen.
  bool show_at_once = true;
};

class ISavedPart : public ISerializable {
 public:
  // Where the part stands in the restore.
  virtual int32_t GetReplayOrder() const = 0;
  // Where it is written.
  virtual ESavedSection GetSection() const = 0;
  // Only explicit saves (the save tag, the close save) write it: the
  // automatic save at click waits leaves it out.
  virtual bool IsExplicitOnly() const { return false; }
  // Re-creates the saved state after every part was read.
  virtual void Replay(const CReplayOptions& options) {}
};

}  // namespace velmora
