#pragma once
// ISoundService: what the engine asks of the sound managers: the per-frame
// update, the volume variables, and the state of sound-effect channels; and
// what scripts may ask of the players. It knows nothing of scripts.
//
// The queries at the end answer "not available" (nullopt) unless the sound
// side overrides them; a script operation that gets that answer writes
// nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CScriptBlock;

// A sound player: the music player or one sound-effect channel.
struct CSoundInfo {
  std::string id;  // empty for the music player
  bool playing = false;
  int32_t gain = 0;  // volume 0-1000
  int32_t pan = 0;   // -1000-1000
};

class ISoundService {
 public:
  virtual ~ISoundService() = default;

  virtual void Update(uint32_t now) = 0;
  // Applies "s.bgmvol", "s.sevol" and the "s.segain." variables.
  virtual void ApplyVolumes() = 0;
  virtual bool ChannelExists(std::string_view id) = 0;
  virtual bool IsChannelPlaying(std::string_view id) = 0;
  // When the channel will stop playing on the frame clock (0: unknown).
  virtual uint32_t GetChannelEndTime(std::string_view id) = 0;
  // Silences (or resumes) music and sound effects while avoiding.
  virtual void SetSilenced(bool silenced) = 0;
  // Plays a recorded voice tag again (the backlog's voiced lines), as the
  // tag plays it but without recording it anew.
  virtual void PlayVoice(const CScriptBlock& block) {}

  // --- queries ---------------------------------------------------------------
  // The music player; nullopt while the players cannot be asked (then the
  // channel queries are not asked either).
  virtual std::optional<CSoundInfo> GetMusicInfo() { return std::nullopt; }
  // The sound-effect channel with that id; nullopt when there is none.
  virtual std::optional<CSoundInfo> FindSoundEffect(std::string_view id) { return std::nullopt; }
  // Every sound-effect channel in order.
  virtual std::vector<CSoundInfo> ListSoundEffects() { return {}; }
};

}  // namespace velmora
