#pragma once
// CCaret: the engine's execution position record. One is the current
// position; the call stack holds one per saved position, so that a return
// brings back everything the call interrupted: the file and block index, the
// wait reason and the previous one, the pending waits (time, text tweens,
// clear tweens, sound, video), the auto-mode answer time, the tags Lua queued
// at that position, and a copy of the block at the index (which saves use to
// find the position again after the script was edited).
//
// Serialized form (keys): 1 the wait reason to resume with, 2 a second
// reason, 3 the file, 4 the block index, 6 the queued tags (count, then each
// block), 8 the block copy. A position with a pending wait resumes running
// (1 = 0, 2 = its reason); otherwise 1 is its reason when that is 4 or less,
// else its previous reason, and 2 is its previous reason. The reader also
// accepts key 5, an integer older writers stored, and ignores it.

#include <cstdint>
#include <deque>
#include <string>

#include "engine/wait_reason.h"
#include "storage/serializable.h"
#include "script/script_block.h"

namespace velmora {

class CCaret final : public ISerializable {
 public:
  std::string file;
  int32_t index = 0;
  int32_t wait_reason = kWaitRunning;
  int32_t previous_wait_reason = kWaitRunning;
  CWaitConditions wait;
  // When auto mode answers the click wait on the frame clock (0: not set).
  uint32_t auto_answer_time = 0;
  // Blocks queued by Lua at this position, run before its next script block.
  std::deque<ScriptBlockPtr> reserved;
  // The block at `index` when the record was last refreshed (saves).
  ScriptBlockPtr block;

  // Previous := current, current := reason.
  void ChangeWaitReason(int32_t reason) {
    previous_wait_reason = wait_reason;
    wait_reason = reason;
  }
  // The reason a restored record resumes with (key 1) and the second one
  // (key 2).
  int32_t GetResumeReason() const;
  int32_t GetSecondReason() const;

  // Takes a fresh copy of the block at the index from `blocks` (none when
  // the index lies outside).
  void RefreshBlock(const ScriptBlockList& blocks);

  enum class ERepair { kStands, kMoved, kLost };
  // Finds the position again in `blocks` after a load: it stands when the
  // block at the index equals the copy; otherwise the first equal block
  // wins (kMoved, index changed); kLost keeps the index. A record without a
  // copy stands.
  ERepair Repair(const ScriptBlockList& blocks);

  void Serialize(CSerializer& serializer) const override;
  // Missing keys keep their values; the wait conditions and the auto-mode
  // answer time are not saved and start empty.
  void Deserialize(CSerializer& serializer) override;
};

}  // namespace velmora
