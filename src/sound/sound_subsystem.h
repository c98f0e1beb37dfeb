#pragma once
// CSoundSubsystem: the engine's sound. It owns the mixer that feeds the
// audio device, the two sound managers (music and sound effects), the
// current and previous music channels and the map from effect ids to
// channels; it registers the sound tags and the sound-finish events, and
// answers the engine's frame loop, waits and var-tag queries through
// ISoundService.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/engine_context.h"
#include "services/sound_service.h"

namespace velmora {

class CAudioMixer;
class CSoundLoaders;
class CSoundManager;
class CSoundPlayerFactory;
class IAudioDevice;
class ISoundFader;
class ISoundPlayer;

class CSoundSubsystem final : public IEngineSubsystem,
                              public ISoundService,
                              public std::enable_shared_from_this<CSoundSubsystem> {
 public:
  // What a save or a backlog page keeps of the sound tags.
  struct CRecord {
    // The last looping music tag, and whether music is playing from it.
    CScriptBlock music;
    bool music_playing = false;
    // Per effect id: the last looping effect tag (an empty block after an
    // effect that plays once).
    std::map<std::string, CScriptBlock, std::less<>> effects;
  };
  // Records a voice tag in the current message layer's page.
  using VoiceRecorder = std::function<void(const CScriptBlock& block)>;

  // `device` receives the mix; null gives a device without a sound card,
  // driven by the engine clock from Update. `fader` runs the fades; null
  // gives integer tweens in the engine's tween registry (the animation
  // subsystem's), or fades that jump to their end without one.
  CSoundSubsystem(std::shared_ptr<IAudioDevice> device, std::shared_ptr<ISoundFader> fader);
  ~CSoundSubsystem() override;
  CSoundSubsystem(const CSoundSubsystem&) = delete;
  CSoundSubsystem& operator=(const CSoundSubsystem&) = delete;

  void Attach(IEngineContext& engine, CEngineServices& services) override;

  // --- ISoundService ---------------------------------------------------------
  void Update(uint32_t now) override;
  void ApplyVolumes() override;
  bool ChannelExists(std::string_view id) override;
  bool IsChannelPlaying(std::string_view id) override;
  uint32_t GetChannelEndTime(std::string_view id) override;
  void SetSilenced(bool silenced) override;
  void PlayVoice(const CScriptBlock& block) override { PlayEffect(block, true); }
  std::optional<CSoundInfo> GetMusicInfo() override;
  std::optional<CSoundInfo> FindSoundEffect(std::string_view id) override;
  std::vector<CSoundInfo> ListSoundEffects() override;

  // --- for the engine's other parts and tests --------------------------------
  CSoundManager& GetMusic() { return *m_music; }
  CSoundManager& GetEffects() { return *m_effects; }
  CAudioMixer& GetMixer() { return *m_mixer; }
  int32_t GetCurrentMusic() const { return m_current_music; }
  int32_t GetPreviousMusic() const { return m_previous_music; }
  // The effect channel of an id; 0 when there is none.
  int32_t FindEffectChannel(std::string_view id) const;
  const CRecord& GetRecord() const { return m_record; }
  // A restored save: stops the music and the looping effects, plays what
  // the record says (as a replay, recording nothing) and keeps it.
  void RestoreRecord(CRecord record);
  void SetVoiceRecorder(VoiceRecorder recorder) { m_voice_recorder = std::move(recorder); }
  // While true the playing tags only record (a debug skip runs).
  void SetFastForwardQuery(std::function<bool()> query) { m_fast_forward = std::move(query); }

 private:
  void RegisterTags();
  // Each tag; `replaying` is true while a save or page is rebuilt.
  void PlayMusic(const CScriptBlock& block, bool replaying, bool cross_fade);
  void StopMusic(const CScriptBlock& block, bool replaying);
  void FadeMusic(const CScriptBlock& block, bool replaying);
  void PanMusic(const CScriptBlock& block, bool replaying);
  void PlayEffect(const CScriptBlock& block, bool replaying);
  void StopEffect(const CScriptBlock& block, bool replaying);
  void FadeEffect(const CScriptBlock& block, bool replaying);
  void PanEffect(const CScriptBlock& block, bool replaying);
  void SetOnSoundFinish(const CScriptBlock& block);
  void DeleteOnSoundFinish(const CScriptBlock& block);
  // The music player, or the effect channel named by "id".
  ISoundPlayer* FindFinishTarget(const CScriptBlock& block);
  bool IsFastForwarding() const { return m_fast_forward && m_fast_forward(); }
  CSoundInfo DescribeChannel(CSoundManager& manager, int32_t channel, std::string id);

  IEngineContext* m_engine = nullptr;
  std::shared_ptr<IAudioDevice> m_device;
  bool m_drive_device = false;
  std::shared_ptr<ISoundFader> m_fader;
  std::shared_ptr<CAudioMixer> m_mixer;
  std::shared_ptr<CSoundPlayerFactory> m_players;
  std::shared_ptr<CSoundLoaders> m_loaders;
  std::unique_ptr<CSoundManager> m_music;
  std::unique_ptr<CSoundManager> m_effects;
  int32_t m_current_music = 0;
  int32_t m_previous_music = 0;
  std::map<std::string, int32_t, std::less<>> m_effect_channels;
  CRecord m_record;
  VoiceRecorder m_voice_recorder;
  std::function<bool()> m_fast_forward;
};

}  // namespace velmora
