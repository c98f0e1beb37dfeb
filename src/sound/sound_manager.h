#pragma once
// CSoundManager: numbered channels, each one sound and the player that
// plays it, with a master volume and per-channel volume layers. The engine
// owns two: the music manager and the sound-effect manager. A channel's
// volume is the master volume times value / 1000 of each of its layers, in
// key order (a missing layer counts as 1000): -1 the fade layer, 0 the
// tags' "gain", 1 an effect's "s.segain." variable. Every layer and the pan
// can be set at once or faded with an integer tween.
//
// Channel ids start at 1 and are never reused; 0 means no channel. A
// channel lives until it is stopped, or, once its player has stopped by
// itself, until the next channel is loaded in any manager.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

#include "sound/sound_fader.h"
#include "sound/sound_loaders.h"
#include "sound/sound_player.h"

namespace velmora {

class CSoundManager {
 public:
  static constexpr int32_t kFadeLayer = -1;
  static constexpr int32_t kGainLayer = 0;
  static constexpr int32_t kVariableLayer = 1;
  static constexpr int32_t kPanTween = -2;

  struct CSoundObject {
    SoundPlayerPtr player;
    // How long the sound plays once (both parts of a pair), in ms.
    uint32_t duration_ms = 0;
    std::map<int32_t, int32_t> layers;
    // Running fades by layer key (kPanTween for the pan).
    std::map<int32_t, int32_t> tweens;
  };

  // `fader` may be null: every fade then jumps to its end at once.
  CSoundManager(std::shared_ptr<ISoundPlayerFactory> players,
                std::shared_ptr<CSoundLoaders> loaders, std::shared_ptr<ISoundFader> fader);
  ~CSoundManager();
  CSoundManager(const CSoundManager&) = delete;
  CSoundManager& operator=(const CSoundManager&) = delete;

  // Loads and opens a new channel; 0 when the file cannot be loaded.
  int32_t LoadChannel(std::string_view name, int32_t buffer_ms);
  // True on failure (no such channel, or the player cannot play).
  bool PlayChannel(int32_t id, int32_t fade_ms, bool loop);
  // Removes the channel now (fade_ms 0) or after fading it out.
  void StopChannel(int32_t id, int32_t fade_ms);
  void SetLayerVolume(int32_t id, int32_t key, int32_t value, int32_t ms);
  void SetChannelPan(int32_t id, int32_t pan, int32_t ms);
  void SetMute(bool muted);
  bool IsMuted() const { return m_muted; }
  void SetMasterVolume(int32_t volume);
  int32_t GetMasterVolume() const { return m_master; }

  // Pumps every player once (a player that finishes calls its callback).
  void Pump();
  // Removes every channel whose player has stopped.
  void DropStoppedChannels();
  // The same in every manager of the program.
  static void DropStoppedChannelsEverywhere();

  bool HasChannel(int32_t id) const { return m_channels.contains(id); }
  // For the var tag: 0 / -1 / 0 for a channel that does not exist.
  int32_t GetChannelState(int32_t id) const;
  int32_t GetChannelVolume(int32_t id) const;
  int32_t GetChannelPan(int32_t id) const;
  // A layer's value (1000 when unset; -1 without the channel).
  int32_t GetLayer(int32_t id, int32_t key) const;
  ISoundPlayer* GetPlayer(int32_t id) const;
  // When a channel playing once reaches the end of its data, on the engine
  // clock; 0 when it is missing, stopped or looping.
  uint32_t GetChannelEndTime(int32_t id) const;
  // The volume passed to the player: master times every layer.
  int32_t ComputeVolume(int32_t id) const;
  std::vector<int32_t> GetChannelIds() const;

 private:
  void ApplyVolume(int32_t id);
  void StopTween(CSoundObject& channel, int32_t key);
  // Fades layer `key` from its value to `to`; `then` runs at the end.
  void FadeLayer(int32_t id, int32_t key, int32_t to, int32_t ms, std::function<void()> then);
  void RemoveChannel(int32_t id);
  // Keeps a started fade's identifier with its channel.
  void Remember(int32_t id, int32_t key, int32_t tween);

  std::shared_ptr<ISoundPlayerFactory> m_players;
  std::shared_ptr<CSoundLoaders> m_loaders;
  std::shared_ptr<ISoundFader> m_fader;
  std::map<int32_t, CSoundObject> m_channels;
  int32_t m_next_id = 1;
  int32_t m_master = 1000;
  bool m_muted = false;
};

}  // namespace velmora
