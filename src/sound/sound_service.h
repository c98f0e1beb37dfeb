#pragma once
// ISoundService: what the engine asks of the sound managers: the per-frame
// update, the volume variables, and the state of sound-effect channels. It
// knows nothing of scripts.

#include <cstdint>
#include <string_view>

namespace velmora {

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
};

}  // namespace velmora
