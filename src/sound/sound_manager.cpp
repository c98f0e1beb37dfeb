/*
 * Owns the numbered channels of one manager, each a player plus volume layers and running fades,
 * in a map keyed by id. LoadChannel loads a sound through the loaders, opens a player from the
 * factory and stores it under the next id. Volume changes and fades write a layer value and then
 * push master times every layer to the player. Fade ids are kept per channel under the layer key
 * (or kPanTween), so a new change for the same key stops the running fade first. Fade setters and
 * done actions capture only the id and look the channel up again, since it may be gone by then. A
 * process-wide set of managers lets a load sweep stopped channels from every manager.
 */
#include "sound/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace velmora {
namespace {

// Every manager of the program: loading a channel in one drops the stopped
// channels of all. Touched by the frame thread only.
std::set<CSoundManager*>& Managers() {
  // A function-local static is built on first use, so managers constructed at any time find the
  // set ready.
  static std::set<CSoundManager*> managers;
  return managers;
}

}  // namespace

CSoundManager::CSoundManager(std::shared_ptr<ISoundPlayerFactory> players,
                             std::shared_ptr<CSoundLoaders> loaders,
                             std::shared_ptr<ISoundFader> fader)
    : m_players(std::move(players)), m_loaders(std::move(loaders)), m_fader(std::move(fader)) {
  // Erased again in the destructor, so the set only holds managers that still exist.
  Managers().insert(this);
}

CSoundManager::~CSoundManager() {
  Managers().erase(this);
  // Each running fade is stopped before the channels go, because every fade's setter and done
  // action capture this manager.
  for (auto& [id, channel] : m_channels) {
    for (const auto& [key, tween] : channel.tweens) {
      if (m_fader) m_fader->Stop(tween);
    }
    channel.tweens.clear();
  }
  m_channels.clear();
}

void CSoundManager::DropStoppedChannelsEverywhere() {
  for (CSoundManager* manager : Managers()) manager->DropStoppedChannels();
}

void CSoundManager::DropStoppedChannels() {
  // Iterates over a copy of the ids because RemoveChannel erases from the map; the lookup is
  // repeated in case an earlier removal already took this channel.
  for (const int32_t id : GetChannelIds()) {
    auto it = m_channels.find(id);
    if (it != m_channels.end() && it->second.player->GetState() == 0) RemoveChannel(id);
  }
}

int32_t CSoundManager::LoadChannel(std::string_view name, int32_t buffer_ms) {
  // Sweeps first, so channels whose players ended by themselves are released before a new one is
  // added.
  DropStoppedChannelsEverywhere();
  SoundPtr sound;
  // LoadByName and OpenPlayer both return true on failure, so a true result means no channel and
  // id 0.
  if (!m_loaders || m_loaders->LoadByName(sound, name)) return 0;
  SoundPlayerPtr player = m_players ? m_players->CreatePlayer() : nullptr;
  if (!player || player->OpenPlayer(sound, buffer_ms)) return 0;
  // The counter only grows, so ids are never reused and 0 is never handed out.
  const int32_t id = m_next_id++;
  CSoundObject& channel = m_channels[id];
  channel.player = std::move(player);
  // Worked example: 16-bit stereo at 44,100 Hz gives block align 4 and byte rate 176,400; data
  // 176,400 plus loop part 0 gives 1,000 ms. Negative sizes count as 0, and a zero byte rate
  // leaves the duration at 0.
  const int64_t bytes = static_cast<int64_t>(std::max(0, sound->GetDataSize())) +
                        std::max(0, sound->GetLoopPartSize());
  const int64_t byte_rate = static_cast<int64_t>(sound->GetBlockAlign()) * sound->GetSampleRate();
  if (byte_rate > 0) channel.duration_ms = static_cast<uint32_t>(bytes * 1000 / byte_rate);
  return id;
}

bool CSoundManager::PlayChannel(int32_t id, int32_t fade_ms, bool loop) {
  auto it = m_channels.find(id);
  if (it == m_channels.end()) return true;
  // Cancels a running fade-out, whose done action would otherwise remove the channel after Play.
  StopTween(it->second, kFadeLayer);
  if (fade_ms > 0) {
    // A fade-in starts the fade layer at 0 and pushes it to the player before Play, so the sound
    // starts silent and rises to 1000.
    it->second.layers[kFadeLayer] = 0;
    ApplyVolume(id);
    FadeLayer(id, kFadeLayer, 1000, fade_ms, nullptr);
  } else {
    ApplyVolume(id);
  }
  // The fade may have ended at once and the channel with it.
  it = m_channels.find(id);
  if (it == m_channels.end()) return true;
  // The player's own result is passed on: true means it could not play.
  return it->second.player->Play(loop);
}

void CSoundManager::StopChannel(int32_t id, int32_t fade_ms) {
  auto it = m_channels.find(id);
  if (it == m_channels.end()) return;
  StopTween(it->second, kFadeLayer);
  if (fade_ms <= 0) {
    RemoveChannel(id);
    return;
  }
  // The channel stays, and stays audible, until the fade to 0 ends; only then is it removed.
  FadeLayer(id, kFadeLayer, 0, fade_ms, [this, id] { RemoveChannel(id); });
}

void CSoundManager::SetLayerVolume(int32_t id, int32_t key, int32_t value, int32_t ms) {
  auto it = m_channels.find(id);
  if (it == m_channels.end()) return;
  StopTween(it->second, key);
  if (ms <= 0) {
    it->second.layers[key] = value;
    ApplyVolume(id);
    return;
  }
  FadeLayer(id, key, value, ms, nullptr);
}

void CSoundManager::SetChannelPan(int32_t id, int32_t pan, int32_t ms) {
  auto it = m_channels.find(id);
  if (it == m_channels.end()) return;
  StopTween(it->second, kPanTween);
  ISoundPlayer* player = it->second.player.get();
  // Without a fader, or with no duration, the pan jumps to its end value at once.
  if (ms <= 0 || !m_fader) {
    player->SetPan(pan);
    return;
  }
  // The setter looks the player up by id on every step, so a fade that outlives its channel does
  // nothing.
  auto setter = [this, id](int value) {
    if (ISoundPlayer* target = GetPlayer(id)) target->SetPan(value);
  };
  auto done = [this, id] {
    auto channel = m_channels.find(id);
    if (channel != m_channels.end()) channel->second.tweens.erase(kPanTween);
  };
  const int32_t tween =
      m_fader->Start(player->GetPan(), pan, static_cast<uint32_t>(ms), setter, std::move(done));
  Remember(id, kPanTween, tween);
}

void CSoundManager::Remember(int32_t id, int32_t key, int32_t tween) {
  // A fade that ended at once has already run its action (which may have
  // removed the channel).
  auto it = m_channels.find(id);
  if (tween != 0 && it != m_channels.end()) it->second.tweens[key] = tween;
}

void CSoundManager::FadeLayer(int32_t id, int32_t key, int32_t to, int32_t ms,
                              std::function<void()> then) {
  auto it = m_channels.find(id);
  if (it == m_channels.end()) return;
  // Without a fader the layer jumps to `to` and `then` runs at once, so StopChannel then removes
  // the channel immediately.
  if (!m_fader) {
    it->second.layers[key] = to;
    ApplyVolume(id);
    if (then) then();
    return;
  }
  const auto layer = it->second.layers.find(key);
  // An unset layer starts from 1000, the same value GetLayer and ComputeVolume treat it as.
  const int32_t from = layer == it->second.layers.end() ? 1000 : layer->second;
  auto setter = [this, id, key](int value) {
    auto channel = m_channels.find(id);
    if (channel == m_channels.end()) return;
    channel->second.layers[key] = value;
    ApplyVolume(id);
  };
  // The tween entry is erased before `then` runs, so a `then` that removes the channel does not
  // try to stop the fade that is just ending.
  auto done = [this, id, key, then = std::move(then)] {
    auto channel = m_channels.find(id);
    if (channel == m_channels.end()) return;
    channel->second.tweens.erase(key);
    if (then) then();
  };
  const int32_t tween =
      m_fader->Start(from, to, static_cast<uint32_t>(ms), std::move(setter), std::move(done));
  Remember(id, key, tween);
}

void CSoundManager::StopTween(CSoundObject& channel, int32_t key) {
  auto tween = channel.tweens.find(key);
  if (tween == channel.tweens.end()) return;
  const int32_t id = tween->second;
  // The entry is erased before the fader is asked to stop the fade.
  channel.tweens.erase(tween);
  if (m_fader) m_fader->Stop(id);
}

void CSoundManager::RemoveChannel(int32_t id) {
  auto it = m_channels.find(id);
  if (it == m_channels.end()) return;
  // Taken out of the map first: stopping its fades or releasing its player
  // may come back here.
  CSoundObject channel = std::move(it->second);
  m_channels.erase(it);
  for (const auto& [key, tween] : channel.tweens) {
    if (m_fader) m_fader->Stop(tween);
  }
  // The player is stopped after the channel has left the map; the local copy drops its reference
  // when this function returns.
  channel.player->Stop();
}

void CSoundManager::SetMute(bool muted) {
  m_muted = muted;
  for (auto& [id, channel] : m_channels) {
    if (muted) {
      // Muting only silences the players and leaves the layers alone, so unmuting can recompute
      // each volume.
      channel.player->SetVolume(0);
    } else {
      ApplyVolume(id);
    }
  }
}

void CSoundManager::SetMasterVolume(int32_t volume) {
  m_master = volume;
  // Each channel's volume is recomputed from the new master and its layers.
  for (const auto& [id, channel] : m_channels) ApplyVolume(id);
}

int32_t CSoundManager::ComputeVolume(int32_t id) const {
  auto it = m_channels.find(id);
  if (it == m_channels.end()) return 0;
  // The map yields layers in key order: fade, gain, then variable. Worked example: master 800,
  // fade 1000 and gain 500 give 800 × 1.0 × 0.5 = 400. Adding 0.5 before floor rounds halves
  // upward.
  float volume = static_cast<float>(m_master);
  for (const auto& [key, value] : it->second.layers) {
    volume *= static_cast<float>(value) / 1000.0f;
  }
  return static_cast<int32_t>(std::floor(volume + 0.5f));
}

void CSoundManager::ApplyVolume(int32_t id) {
  auto it = m_channels.find(id);
  if (it == m_channels.end()) return;
  // Muted channels stay at 0, new ones included.
  it->second.player->SetVolume(m_muted ? 0 : ComputeVolume(id));
}

void CSoundManager::Pump() {
  // A finish callback may stop or load channels: pump a snapshot.
  std::vector<SoundPlayerPtr> players;
  // The snapshot holds shared pointers, so a player whose channel is removed by a finish callback
  // stays alive until its Pump returns.
  players.reserve(m_channels.size());
  for (const auto& [id, channel] : m_channels) players.push_back(channel.player);
  for (const SoundPlayerPtr& player : players) player->Pump();
}

int32_t CSoundManager::GetChannelState(int32_t id) const {
  const ISoundPlayer* player = GetPlayer(id);
  // A missing channel reports 0, the same as a stopped one.
  return player ? player->GetState() : 0;
}

int32_t CSoundManager::GetChannelVolume(int32_t id) const {
  if (!HasChannel(id)) return -1;
  // The reported volume is the gain layer only: 1000 when it is unset, -1 when the channel is
  // missing.
  return GetLayer(id, kGainLayer);
}

int32_t CSoundManager::GetChannelPan(int32_t id) const {
  const ISoundPlayer* player = GetPlayer(id);
  return player ? player->GetPan() : 0;
}

int32_t CSoundManager::GetLayer(int32_t id, int32_t key) const {
  auto it = m_channels.find(id);
  if (it == m_channels.end()) return -1;
  auto layer = it->second.layers.find(key);
  return layer == it->second.layers.end() ? 1000 : layer->second;
}

uint32_t CSoundManager::GetChannelEndTime(int32_t id) const {
  auto it = m_channels.find(id);
  // Only state 1 (playing once) has an end; looping (2) and stopped (0) give 0.
  if (it == m_channels.end() || it->second.player->GetState() != 1) return 0;
  // Unsigned addition wraps together with the engine clock.
  return it->second.player->GetStartTime() + it->second.duration_ms;
}

ISoundPlayer* CSoundManager::GetPlayer(int32_t id) const {
  auto it = m_channels.find(id);
  return it == m_channels.end() ? nullptr : it->second.player.get();
}

std::vector<int32_t> CSoundManager::GetChannelIds() const {
  std::vector<int32_t> ids;
  ids.reserve(m_channels.size());
  for (const auto& [id, channel] : m_channels) ids.push_back(id);
  return ids;
}

}  // namespace velmora
