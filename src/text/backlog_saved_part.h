#pragma once
// CBacklogSavedPart: the backlog's part of a save slot (key 31 of the
// record): its pages and effects. Only explicit saves write it, so the save
// at every click wait stays small; a slot without it keeps the backlog the
// player has now.

#include <memory>

#include "services/saved_part.h"

namespace velmora {

class CBackLog;

class CBacklogSavedPart final : public ISavedPart {
 public:
  explicit CBacklogSavedPart(std::shared_ptr<CBackLog> backlog) : m_backlog(std::move(backlog)) {}

  int32_t GetReplayOrder() const override { return kReplayMessageLayers; }
  ESavedSection GetSection() const override { return ESavedSection::kBacklog; }
  bool IsExplicitOnly() const override { return true; }
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;

 private:
  std::shared_ptr<CBackLog> m_backlog;
};

}  // namespace velmora
