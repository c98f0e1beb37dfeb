/*
 * Carries the sound record through a save slot. Serialize writes the subsystem's current record
 * under one key, and Deserialize reads a record into m_pending. Replay hands the pending record to
 * the subsystem to restore.
 */
#include "sound/sound_saved_part.h"

#include <utility>

#include "storage/serializer.h"

namespace velmora {
namespace {

constexpr uint32_t kKeySound = 90;
constexpr uint32_t kKeyPlaying = 1;
constexpr uint32_t kKeyMusic = 2;
constexpr uint32_t kKeyEffects = 3;

}  // namespace

void CSoundSavedPart::Serialize(CSerializer& serializer) const {
  const CSoundSubsystem::CRecord& record = m_sound->GetRecord();
  serializer.BeginObject(kKeySound);
  serializer.WriteBool(kKeyPlaying, record.music_playing);
  serializer.WriteObject(kKeyMusic, record.music);
  // The count is written first, then one unkeyed id and block pair per effect.
  serializer.WriteCount(kKeyEffects, static_cast<uint32_t>(record.effects.size()));
  for (const auto& [id, block] : record.effects) {
    serializer.WriteString(0, id);
    serializer.WriteObject(0, block);
  }
  serializer.EndObject();
}

void CSoundSavedPart::Deserialize(CSerializer& serializer) {
  // Cleared first, so a slot without the sound key leaves nothing to replay.
  m_pending.reset();
  if (!serializer.BeginReadObject(kKeySound)) return;
  CSoundSubsystem::CRecord record;
  serializer.ReadBool(kKeyPlaying, record.music_playing);
  serializer.ReadObject(kKeyMusic, record.music);
  uint32_t count = 0;
  if (serializer.ReadCount(kKeyEffects, count, 12)) {
    for (uint32_t n = 0; n < count; ++n) {
      std::string id;
      CScriptBlock block;
      // Reading stops at the first pair that fails; the pairs already read are kept.
      if (!serializer.ReadString(0, id) || !serializer.ReadObject(0, block)) break;
      record.effects[id] = std::move(block);
    }
  }
  serializer.EndReadObject();
  m_pending = std::move(record);
}

void CSoundSavedPart::Replay(const CReplayOptions& /*options*/) {
  if (!m_pending) return;
  CSoundSubsystem::CRecord record = std::move(*m_pending);
  // Cleared so that a second Replay does nothing.
  m_pending.reset();
  m_sound->RestoreRecord(std::move(record));
}

}  // namespace velmora
