/*
 * Owns the audio device, mixer, player factory, loaders and the two managers (music and effects),
 * and serves ISoundService. Attach must come first: it builds everything, connects the mixer to
 * the device, registers tags and publishes the subsystem and its saved part, and the other methods
 * return early while the managers are absent. Update pumps the mixer and both managers each frame.
 * Effect ids are mapped to effect channels through m_effect_channels. RestoreRecord stops what
 * m_record describes and starts what the new record holds.
 */
#include "sound/sound_subsystem.h"

#include "services/animation_service.h"
#include "engine/engine_services.h"
#include "platform/audio_device.h"
#include "sound/audio_mixer.h"
#include "sound/player_pump.h"
#include "sound/sound_saved_part.h"
#include "sound/sound_loaders.h"
#include "sound/sound_manager.h"
#include "sound/sound_player.h"
#include "sound/tween_fader.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

constexpr const char* kGainPrefix = "s.segain.";

}  // namespace

CSoundSubsystem::CSoundSubsystem(std::shared_ptr<IAudioDevice> device,
                                 std::shared_ptr<ISoundFader> fader)
    : m_device(std::move(device)), m_fader(std::move(fader)) {
  // Without a device, a null device is used, and Update drives it each frame.
  if (!m_device) {
    m_device = CreateNullAudioDevice();
    m_drive_device = true;
  }
}

CSoundSubsystem::~CSoundSubsystem() {
  // The device stops calling the mixer before anything it plays goes.
  m_device->SetSource(nullptr);
  m_music.reset();
  m_effects.reset();
}

void CSoundSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  m_engine = &engine;
  if (!m_fader) {
    // The engine's services live as long as the engine: the registry is
    // looked up at each fade, whenever the animation subsystem attached.
    const CEngineServices* published = &services;
    // The registry is looked up on every call and may be null when no animation subsystem is
    // attached.
    m_fader = std::make_shared<CTweenFader>([published]() -> CTweenRegistry* {
      return published->animation ? &published->animation->GetTweens() : nullptr;
    });
  }
  m_mixer = std::make_shared<CAudioMixer>(m_device->GetSampleRate());
  IEngineContext* context = &engine;
  // A device that plays on its own thread goes on while the frame thread is
  // blocked: a pump thread then keeps the streaming players fed.
  auto pump = m_device->RendersOnItsOwnThread() ? std::make_shared<CPlayerPump>() : nullptr;
  m_players = std::make_shared<CSoundPlayerFactory>(
      m_mixer, [context] { return context->GetNow(); }, std::move(pump));
  m_loaders = CSoundLoaders::CreateDefault(engine.GetFiles());
  m_music = std::make_unique<CSoundManager>(m_players, m_loaders, m_fader);
  m_effects = std::make_unique<CSoundManager>(m_players, m_loaders, m_fader);
  // The mixer becomes the device's source only after the managers exist.
  m_device->SetSource(m_mixer.get());
  RegisterTags();
  // shared_from_this requires the subsystem to be owned by a shared_ptr by the time Attach runs.
  services.sound = shared_from_this();
  services.saved_parts.push_back(std::make_shared<CSoundSavedPart>(shared_from_this()));
}

void CSoundSubsystem::RestoreRecord(CRecord record) {
  StopMusic(CScriptBlock("sstop"), true);
  // The effects stopped are those of the old record; the new one is stored only at the end.
  for (const auto& [id, block] : m_record.effects) {
    if (!block.GetName().empty()) StopEffect(CScriptBlock("sestop", "id", id, 0), true);
  }
  if (record.music_playing && !record.music.GetName().empty()) {
    PlayMusic(record.music, true, false);
  }
  for (const auto& [id, block] : record.effects) {
    if (!block.GetName().empty()) PlayEffect(block, true);
  }
  m_record = std::move(record);
}

void CSoundSubsystem::Update(uint32_t now) {
  if (!m_music) return;
  if (m_drive_device) m_device->AfterFrame(now);
  m_mixer->CollectRetired();
  m_music->Pump();
  m_effects->Pump();
}

void CSoundSubsystem::ApplyVolumes() {
  if (!m_engine) return;
  CVelmoraVariables& variables = m_engine->GetVariables();
  const int32_t music = variables.GetInt("s.bgmvol");
  // The master volume is set only when it has changed, since SetMasterVolume reapplies every
  // channel.
  if (music != m_music->GetMasterVolume()) m_music->SetMasterVolume(music);
  const int32_t effects = variables.GetInt("s.sevol");
  if (effects != m_effects->GetMasterVolume()) m_effects->SetMasterVolume(effects);
  for (const auto& [id, channel] : m_effect_channels) {
    // Stopped effects are skipped, and so are ids whose channel is gone (their state reads 0).
    if (m_effects->GetChannelState(channel) == 0) continue;
    const std::string name = kGainPrefix + id;
    // When the variable is absent, the layer is left unchanged.
    if (variables.Find(name) == nullptr) continue;
    const int32_t gain = variables.GetInt(name);
    if (gain != m_effects->GetLayer(channel, CSoundManager::kVariableLayer)) {
      // The new gain is applied at once, with no fade.
      m_effects->SetLayerVolume(channel, CSoundManager::kVariableLayer, gain, 0);
    }
  }
}

int32_t CSoundSubsystem::FindEffectChannel(std::string_view id) const {
  auto it = m_effect_channels.find(id);
  // 0 means no channel, and every manager lookup treats it as missing.
  return it == m_effect_channels.end() ? 0 : it->second;
}

bool CSoundSubsystem::ChannelExists(std::string_view id) {
  return m_effects && m_effects->HasChannel(FindEffectChannel(id));
}

bool CSoundSubsystem::IsChannelPlaying(std::string_view id) {
  return m_effects && m_effects->GetChannelState(FindEffectChannel(id)) != 0;
}

uint32_t CSoundSubsystem::GetChannelEndTime(std::string_view id) {
  return m_effects ? m_effects->GetChannelEndTime(FindEffectChannel(id)) : 0;
}

void CSoundSubsystem::SetSilenced(bool silenced) {
  if (!m_music) return;
  m_music->SetMute(silenced);
  m_effects->SetMute(silenced);
}

CSoundInfo CSoundSubsystem::DescribeChannel(CSoundManager& manager, int32_t channel,
                                            std::string id) {
  CSoundInfo info;
  info.id = std::move(id);
  info.playing = manager.GetChannelState(channel) != 0;
  info.gain = manager.GetChannelVolume(channel);
  info.pan = manager.GetChannelPan(channel);
  return info;
}

std::optional<CSoundInfo> CSoundSubsystem::GetMusicInfo() {
  if (!m_music) return std::nullopt;
  // Music has an empty id; with no current channel it reports not playing, gain -1 and pan 0.
  return DescribeChannel(*m_music, m_current_music, "");
}

std::optional<CSoundInfo> CSoundSubsystem::FindSoundEffect(std::string_view id) {
  if (!m_effects) return std::nullopt;
  auto it = m_effect_channels.find(id);
  if (it == m_effect_channels.end() || !m_effects->HasChannel(it->second)) return std::nullopt;
  return DescribeChannel(*m_effects, it->second, it->first);
}

std::vector<CSoundInfo> CSoundSubsystem::ListSoundEffects() {
  std::vector<CSoundInfo> list;
  if (!m_effects) return list;
  for (const auto& [id, channel] : m_effect_channels) {
    // Ids whose channel has been dropped are left out.
    if (m_effects->HasChannel(channel)) list.push_back(DescribeChannel(*m_effects, channel, id));
  }
  return list;
}

}  // namespace velmora
