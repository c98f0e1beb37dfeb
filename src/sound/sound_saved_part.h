#pragma once
// CSoundSavedPart: the sound's part of a save slot: the last looping music
// tag with whether it plays, and the looping effect tags by id (one object
// under key 90 of the record, a key the record's older fields leave free).
// A restore stops what plays and starts what the slot played.

#include <memory>
#include <optional>

#include "services/saved_part.h"
#include "sound/sound_subsystem.h"

namespace velmora {

class CSoundSavedPart final : public ISavedPart {
 public:
  explicit CSoundSavedPart(std::shared_ptr<CSoundSubsystem> sound) : m_sound(std::move(sound)) {}

  int32_t GetReplayOrder() const override { return kReplayMedia; }
  ESavedSection GetSection() const override { return ESavedSection::kOwn; }
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;
  void Replay(const CReplayOptions& options) override;

 private:
  std::shared_ptr<CSoundSubsystem> m_sound;
  // What a slot held, until it is replayed.
  std::optional<CSoundSubsystem::CRecord> m_pending;
};

}  // namespace velmora
