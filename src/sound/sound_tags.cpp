// The sound tags: music (splay, sfadein, sxfade, sfadeout, sstop, sfade,
// span), sound effects (seplay, sefadein, sefadeout, sestop, sefade, sepan),
// voices (voice, /voice) and the sound-finish events.
#include "sound/sound_manager.h"
#include "sound/sound_player.h"
#include "sound/sound_subsystem.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

// Error text reported at level 1 when a tag's sound file fails to load, that is, when LoadChannel
// returns channel 0.
constexpr const char* kNotFound = "指定されたファイルは見つからないか、非対応形式です。";

// A flag parameter: on when present and not "0".
bool Flag(const CScriptBlock& block, std::string_view key, bool fallback) {
  // An absent key takes the caller's default; any present value other than "0" turns the flag on.
  if (!block.Has(key)) return fallback;
  return block.GetString(key) != "0";
}

}  // namespace

void CSoundSubsystem::RegisterTags() {
  IEngineContext& engine = *m_engine;
  // Adapts a member handler to the engine's tag signature. Every registered lambda captures this,
  // so the tags call into this subsystem.
  auto bind = [this](void (CSoundSubsystem::*handler)(const CScriptBlock&, bool)) {
    return [this, handler](const CScriptBlock& block, bool replaying) {
      (this->*handler)(block, replaying);
    };
  };
  // splay and sfadein share one handler: a fade-in is a play whose time parameter goes to
  // PlayChannel.
  auto music = [this](bool cross_fade) {
    return [this, cross_fade](const CScriptBlock& block, bool replaying) {
      PlayMusic(block, replaying, cross_fade);
    };
  };
  engine.RegisterTag("splay", music(false));
  engine.RegisterTag("sfadein", music(false));
  engine.RegisterTag("sxfade", music(true));
  // sfadeout and sstop both stop the current music, with time 0 when the tag gives none.
  engine.RegisterTag("sfadeout", bind(&CSoundSubsystem::StopMusic));
  engine.RegisterTag("sstop", bind(&CSoundSubsystem::StopMusic));
  engine.RegisterTag("sfade", bind(&CSoundSubsystem::FadeMusic));
  engine.RegisterTag("span", bind(&CSoundSubsystem::PanMusic));
  engine.RegisterTag("seplay", bind(&CSoundSubsystem::PlayEffect));
  engine.RegisterTag("sefadein", bind(&CSoundSubsystem::PlayEffect));
  engine.RegisterTag("sefadeout", bind(&CSoundSubsystem::StopEffect));
  engine.RegisterTag("sestop", bind(&CSoundSubsystem::StopEffect));
  engine.RegisterTag("sefade", bind(&CSoundSubsystem::FadeEffect));
  engine.RegisterTag("sepan", bind(&CSoundSubsystem::PanEffect));
  // A voice plays as an effect keyed by its id and is then passed to the recorder for the page;
  // the closing tag only records.
  engine.RegisterTag("voice", [this](const CScriptBlock& block, bool replaying) {
    PlayEffect(block, replaying);
    if (m_voice_recorder) m_voice_recorder(block);
  });
  engine.RegisterTag("/voice", [this](const CScriptBlock& block, bool) {
    if (m_voice_recorder) m_voice_recorder(block);
  });
  // The finish-event tags ignore the replay flag and act the same in both cases.
  engine.RegisterTag("setonsoundfinish",
                     [this](const CScriptBlock& block, bool) { SetOnSoundFinish(block); });
  engine.RegisterTag("delonsoundfinish",
                     [this](const CScriptBlock& block, bool) { DeleteOnSoundFinish(block); });
}

void CSoundSubsystem::PlayMusic(const CScriptBlock& block, bool replaying, bool cross_fade) {
  const bool loop = Flag(block, "loop", true);
  // The record is updated before the fast-forward check, so a skipped stretch still leaves the
  // right music in a save. Only a looping tag replaces the recorded block; a one-shot play keeps
  // the old block but marks music as not playing.
  if (!replaying) {
    if (loop) m_record.music = block;
    m_record.music_playing = loop;
  }
  if (IsFastForwarding()) return;
  const int32_t time = block.GetInt("time", 0);
  int32_t channel = 0;
  // A cross fade cuts the channel left over from an earlier cross fade, makes the current channel
  // the previous one, and fades it out over time while the new channel fades in. For example, with
  // current 3 and previous 2: channel 2 stops at once, 3 fades out, and the new channel becomes
  // current.
  if (cross_fade) {
    m_music->StopChannel(m_previous_music, 0);
    m_previous_music = m_current_music;
    channel = m_music->LoadChannel(block.GetString("file"), block.GetInt("buffer", 0));
    m_current_music = channel;
    m_music->StopChannel(m_previous_music, time);
  } else {
    // A plain play cuts both channels at once, so only the new channel remains.
    m_music->StopChannel(m_current_music, 0);
    m_music->StopChannel(m_previous_music, 0);
    m_previous_music = 0;
    channel = m_music->LoadChannel(block.GetString("file"), block.GetInt("buffer", 0));
    m_current_music = channel;
  }
  // A failed load has already stored 0 as the current channel, after the old music was stopped.
  if (channel == 0) {
    m_engine->ReportTagErrorText(1, block, kNotFound);
    return;
  }
  // Gain and pan are set with no fade before playing, so the sound starts at them; time then
  // drives only the fade-in.
  if (block.Has("gain")) {
    m_music->SetLayerVolume(channel, CSoundManager::kGainLayer, block.GetInt("gain"), 0);
  }
  if (block.Has("pan")) m_music->SetChannelPan(channel, block.GetInt("pan"), 0);
  m_music->PlayChannel(channel, time, loop);
}

void CSoundSubsystem::StopMusic(const CScriptBlock& block, bool replaying) {
  if (!replaying) m_record.music_playing = false;
  m_music->StopChannel(m_current_music, block.GetInt("time", 0));
}

void CSoundSubsystem::FadeMusic(const CScriptBlock& block, bool replaying) {
  // The gain is copied into the recorded looping tag, and a non-empty name shows one was recorded,
  // so a restored save plays at the faded level.
  if (!replaying && !m_record.music.GetName().empty()) {
    m_record.music.SetString("gain", block.GetString("gain"));
  }
  m_music->SetLayerVolume(m_current_music, CSoundManager::kGainLayer, block.GetInt("gain"),
                          block.GetInt("time", 0));
}

void CSoundSubsystem::PanMusic(const CScriptBlock& block, bool replaying) {
  if (!replaying && !m_record.music.GetName().empty()) {
    m_record.music.SetString("pan", block.GetString("pan"));
  }
  m_music->SetChannelPan(m_current_music, block.GetInt("pan"), block.GetInt("time", 0));
}

void CSoundSubsystem::PlayEffect(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  const bool loop = Flag(block, "loop", false);
  // Only a looping effect keeps its tag; a one-shot leaves an empty block under its id, so a
  // restore has nothing to replay for it.
  if (!replaying) m_record.effects[id] = loop ? block : CScriptBlock();
  if (IsFastForwarding()) return;
  auto it = m_effect_channels.find(id);
  // Each id has one channel: the id's earlier sound is cut before the new one loads.
  if (it != m_effect_channels.end()) m_effects->StopChannel(it->second, 0);
  // A skippable effect is dropped while the engine skips, after the id's old sound was already
  // stopped.
  if (block.GetInt("skippable", 0) != 0 && m_engine->IsSkipping()) return;
  const int32_t channel =
      m_effects->LoadChannel(block.GetString("file"), block.GetInt("buffer", 0));
  // The id maps to the new channel even when it is 0.
  m_effect_channels[id] = channel;
  if (channel == 0) {
    m_engine->ReportTagErrorText(1, block, kNotFound);
    return;
  }
  if (block.Has("gain")) {
    m_effects->SetLayerVolume(channel, CSoundManager::kGainLayer, block.GetInt("gain"), 0);
  }
  if (block.Has("pan")) m_effects->SetChannelPan(channel, block.GetInt("pan"), 0);
  CVelmoraVariables& variables = m_engine->GetVariables();
  // A variable such as s.segain.rain, for id rain, scales the effect on a separate volume layer on
  // top of the tag's gain.
  const std::string gain_name = "s.segain." + id;
  if (variables.Find(gain_name) != nullptr) {
    m_effects->SetLayerVolume(channel, CSoundManager::kVariableLayer, variables.GetInt(gain_name),
                              0);
  }
  m_effects->PlayChannel(channel, block.GetInt("time", 0), loop);
}

void CSoundSubsystem::StopEffect(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  // A stopped effect leaves the record entirely, unlike a one-shot, which leaves an empty block.
  if (!replaying) m_record.effects.erase(id);
  m_effects->StopChannel(FindEffectChannel(id), block.GetInt("time", 0));
}

void CSoundSubsystem::FadeEffect(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  if (!replaying) {
    auto record = m_record.effects.find(id);
    // Only a recorded looping effect takes the new gain; one-shot entries hold empty blocks.
    if (record != m_record.effects.end() && !record->second.GetName().empty()) {
      record->second.SetString("gain", block.GetString("gain"));
    }
  }
  m_effects->SetLayerVolume(FindEffectChannel(id), CSoundManager::kGainLayer, block.GetInt("gain"),
                            block.GetInt("time", 0));
}

void CSoundSubsystem::PanEffect(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  if (!replaying) {
    auto record = m_record.effects.find(id);
    if (record != m_record.effects.end() && !record->second.GetName().empty()) {
      record->second.SetString("pan", block.GetString("pan"));
    }
  }
  m_effects->SetChannelPan(FindEffectChannel(id), block.GetInt("pan"), block.GetInt("time", 0));
}

ISoundPlayer* CSoundSubsystem::FindFinishTarget(const CScriptBlock& block) {
  // With an id, the event watches that effect's channel; otherwise it watches the current music.
  if (block.Has("id")) return m_effects->GetPlayer(FindEffectChannel(block.GetString("id")));
  return m_music->GetPlayer(m_current_music);
}

void CSoundSubsystem::SetOnSoundFinish(const CScriptBlock& block) {
  ISoundPlayer* player = FindFinishTarget(block);
  if (player == nullptr) return;
  // The tag is copied into shared storage because the callback runs later and needs its own copy
  // of the block. A label with no file gets the current script file, so the jump stays in the file
  // that set the event.
  auto handler = std::make_shared<CScriptBlock>(block);
  if (!handler->Has("file") && handler->Has("label")) {
    handler->SetString("file", m_engine->GetCurrentFile());
  }
  // The callback captures the engine pointer, not the subsystem.
  IEngineContext* engine = m_engine;
  player->SetFinishCallback([engine, handler] { engine->RunEventHandler(*handler); });
}

void CSoundSubsystem::DeleteOnSoundFinish(const CScriptBlock& block) {
  if (ISoundPlayer* player = FindFinishTarget(block)) player->ClearFinishCallback();
}

}  // namespace velmora
