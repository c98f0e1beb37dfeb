/*
 * Maps the caret's saved form onto serializer keys and finds a saved position again in an edited
 * block list. Serialize writes resume reasons derived from the live wait rather than the raw
 * fields. Deserialize reads those back into wait_reason and previous_wait_reason. Repair checks
 * the block copy against the list in three steps: at its index, then equal anywhere, then the same
 * tag on a shifted line nearest the index.
 */
#include "engine/caret.h"

#include <cstdlib>

#include "storage/serializer.h"

namespace velmora {
namespace {

constexpr uint32_t kKeyResumeReason = 1;
constexpr uint32_t kKeySecondReason = 2;
constexpr uint32_t kKeyFile = 3;
constexpr uint32_t kKeyIndex = 4;
constexpr uint32_t kKeyLegacyPosition = 5;
constexpr uint32_t kKeyReserved = 6;
constexpr uint32_t kKeyBlock = 8;

// A serialized block holds at least its line and its name's length.
constexpr uint32_t kMinimumBlockBytes = 8;

// An index outside the list gives null; an entry inside it may also be null, and callers check for
// that.
const CScriptBlock* BlockAt(const ScriptBlockList& blocks, int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= blocks.size()) return nullptr;
  return blocks[static_cast<size_t>(index)].get();
}

}  // namespace

int32_t CCaret::GetResumeReason() const {
  if (wait.IsPending()) return kWaitRunning;
  // Example: a dialog wait (9) entered from running (0) is saved with resume reason 0, because 9
  // lies above kWaitCondition.
  return wait_reason <= kWaitCondition ? wait_reason : previous_wait_reason;
}

int32_t CCaret::GetSecondReason() const {
  return wait.IsPending() ? wait_reason : previous_wait_reason;
}

void CCaret::RefreshBlock(const ScriptBlockList& blocks) {
  const CScriptBlock* at = BlockAt(blocks, index);
  // The block is copied, not shared, so the record keeps its own snapshot however the list's block
  // objects change later.
  block = at ? std::make_shared<CScriptBlock>(*at) : nullptr;
}

CCaret::ERepair CCaret::Repair(const ScriptBlockList& blocks) {
  if (!block) return ERepair::kStands;
  const CScriptBlock* at = BlockAt(blocks, index);
  if (at && *at == *block) return ERepair::kStands;
  for (size_t n = 0; n < blocks.size(); ++n) {
    // Null entries are skipped, and the first equal block in list order wins, however far it lies
    // from the old index.
    if (blocks[n] && *blocks[n] == *block) {
      index = static_cast<int32_t>(n);
      return ERepair::kMoved;
    }
  }
  // A whole line inserted or removed above the position moves every later
  // block to another line, so no block equals the copy any more. The same
  // tag on another line is then taken, the one nearest the old index (the
  // first equal one would often be an earlier click wait or text).
  CScriptBlock moved(*block);
  int64_t best = -1;
  for (size_t n = 0; n < blocks.size(); ++n) {
    if (!blocks[n] || blocks[n]->GetName() != block->GetName()) continue;
    // Giving the copy the candidate's line makes the comparison ignore the line alone.
    moved.SetLine(blocks[n]->GetLine());
    if (!(*blocks[n] == moved)) continue;
    const auto candidate = static_cast<int64_t>(n);
    // Example: the copy was at index 12, and blocks 3 and 13 both match; 13 is nearer and wins. On
    // a tie the earlier block is kept, since only a strictly smaller distance replaces it.
    if (best < 0 || std::llabs(candidate - index) < std::llabs(best - index)) best = candidate;
  }
  if (best >= 0) {
    index = static_cast<int32_t>(best);
    return ERepair::kMoved;
  }
  // The index is left as it was.
  return ERepair::kLost;
}

void CCaret::Serialize(CSerializer& serializer) const {
  serializer.WriteInt32(kKeyResumeReason, GetResumeReason());
  serializer.WriteInt32(kKeySecondReason, GetSecondReason());
  serializer.WriteString(kKeyFile, file);
  serializer.WriteInt32(kKeyIndex, index);
  uint32_t count = 0;
  // Null entries are left out of both the count and the objects written, so the count always
  // matches the blocks that follow.
  for (const ScriptBlockPtr& queued : reserved) count += queued ? 1 : 0;
  serializer.WriteCount(kKeyReserved, count);
  for (const ScriptBlockPtr& queued : reserved) {
    // Queued blocks carry key 0, and Deserialize reads them back with key 0.
    if (queued) serializer.WriteObject(0, *queued);
  }
  if (block) serializer.WriteObject(kKeyBlock, *block);
}

void CCaret::Deserialize(CSerializer& serializer) {
  serializer.ReadInt32(kKeyResumeReason, wait_reason);
  serializer.ReadInt32(kKeySecondReason, previous_wait_reason);
  serializer.ReadString(kKeyFile, file);
  serializer.ReadInt32(kKeyIndex, index);
  int32_t legacy = 0;
  // Key 5 is read into a local and dropped.
  serializer.ReadInt32(kKeyLegacyPosition, legacy);
  uint32_t count = 0;
  // The queue is replaced only when the count is read. A failed block read ends the loop and keeps
  // the blocks read before it.
  if (serializer.ReadCount(kKeyReserved, count, kMinimumBlockBytes)) {
    std::deque<ScriptBlockPtr> queue;
    for (uint32_t n = 0; n < count; ++n) {
      auto queued = std::make_shared<CScriptBlock>();
      if (!serializer.ReadObject(0, *queued)) break;
      queue.push_back(std::move(queued));
    }
    reserved = std::move(queue);
  }
  // The read goes into a fresh object, so a missing or failed key 8 leaves the current block copy
  // untouched.
  auto copy = std::make_shared<CScriptBlock>();
  if (serializer.ReadObject(kKeyBlock, *copy)) block = std::move(copy);
  wait = CWaitConditions{};
  auto_answer_time = 0;
}

}  // namespace velmora
