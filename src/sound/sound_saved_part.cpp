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
  serializer.WriteByte(kKeyPlaying, record.music_playing ? 1 : 0);
  serializer.WriteObject(kKeyMusic, record.music);
  serializer.WriteCount(kKeyEffects, static_cast<uint32_t>(record.effects.size()));
  for (const auto& [id, block] : record.effects) {
    serializer.WriteString(0, id);
    serializer.WriteObject(0, block);
  }
  serializer.EndObject();
}

void CSoundSavedPart::Deserialize(CSerializer& serializer) {
  m_read = false;
  if (!serializer.BeginReadObject(kKeySound)) return;
  CSoundSubsystem::CRecord record;
  uint8_t playing = 0;
  serializer.ReadByte(kKeyPlaying, playing);
  record.music_playing = playing != 0;
  serializer.ReadObject(kKeyMusic, record.music);
  uint32_t count = 0;
  if (serializer.ReadCount(kKeyEffects, count, 12)) {
    for (uint32_t n = 0; n < count; ++n) {
      std::string id;
      CScriptBlock block;
      if (!serializer.ReadString(0, id) || !serializer.ReadObject(0, block)) break;
      record.effects[id] = std::move(block);
    }
  }
  serializer.EndReadObject();
  m_pending = std::move(record);
  m_read = true;
}

void CSoundSavedPart::Replay(const CReplayOptions& /*options*/) {
  if (!m_read) return;
  m_read = false;
  m_sound->RestoreRecord(std::move(m_pending));
  m_pending = {};
}

}  // namespace velmora
