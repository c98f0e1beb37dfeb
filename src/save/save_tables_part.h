#pragma once
// CSaveTablesPart: the save data's own tables in a slot: the playing video
// (keys 26 and 53) and the pending script block (28, 29). The engine has
// no video player, so no video is ever playing: the two video tables are
// written empty, and a slot's entries have nothing to play in. A stored
// pending block runs as a replay once the layers and everything else stand
// again, still under the restoring wait.

#include <memory>
#include <optional>

#include "script/script_block.h"
#include "services/saved_part.h"

namespace velmora {

class IEngineContext;

class CSaveTablesPart final : public ISavedPart {
 public:
  explicit CSaveTablesPart(IEngineContext& engine) : m_engine(engine) {}

  int32_t GetReplayOrder() const override { return kReplayPendingBlock; }
  ESavedSection GetSection() const override { return ESavedSection::kSaveTables; }
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;
  void Replay(const CReplayOptions& options) override;

  // The block a slot restores with; null for none.
  void SetPendingBlock(ScriptBlockPtr block) { m_pending = std::move(block); }
  const ScriptBlockPtr& GetPendingBlock() const { return m_pending; }

 private:
  IEngineContext& m_engine;
  ScriptBlockPtr m_pending;
  // Set when a slot's key 28 was read: the pending block is then the slot's
  // (null for none).
  std::optional<ScriptBlockPtr> m_read;
};

}  // namespace velmora
