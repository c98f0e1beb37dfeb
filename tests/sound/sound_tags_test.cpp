// The sound tags in running scenarios: what is heard frame by frame (a
// constant-valued sound shows the gain directly), when fades end, when
// finish events fire and waits end, cross-fades, skipping and avoid mode.
#include <cmath>

#include "../engine/engine_fixture.h"
#include "animation/tween_registry.h"
#include "capture_device.h"
#include "sound/sound_manager.h"
#include "sound/sound_subsystem.h"
#include "sound/sound_volume.h"
#include "sound/tween_fader.h"
#include "sound_fixture.h"

namespace velmora {
namespace {

// The level a full-scale sample `value` has at an effective volume.
int32_t Level(int32_t value, int32_t volume) {
  return static_cast<int32_t>(std::lrint(value * HundredthsToGain(VolumeToHundredths(volume))));
}

class SoundTagsTest : public EngineTest {
 protected:
  void StartSound(const std::string& main) {
    m_audio = std::make_shared<CCaptureAudioDevice>();
    CTweenRegistry* registry = &m_tweens;
    auto fader = std::make_shared<CTweenFader>([registry] { return registry; });
    m_sound = std::make_shared<CSoundSubsystem>(m_audio, fader);
    m_subsystems.push_back(m_sound);
    Start(main);
  }
  void TearDown() override {
    m_engine.reset();
    m_subsystems.clear();
    m_sound.reset();
    m_tweens.Clear();
    EngineTest::TearDown();
  }
  // A stereo WAV of `seconds` of constant samples.
  void WriteConstant(const std::string& name, double seconds, int16_t left, int16_t right) {
    WriteFile(name, MakeWave(CWaveFormat{},
                             Constant16(static_cast<int32_t>(seconds * 44100), left, right)));
  }
  // One engine frame as the program runs it: the tweens, the update, then
  // the frame's 735 samples.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) {
      const auto now = kStartTime + static_cast<uint32_t>(m_frame * 1000 / 60);
      m_tweens.Advance(now);
      m_engine->Update(now);
      m_audio->AfterFrame(now);
      ++m_frame;
    }
  }
  // The left and right sample in the middle of an engine frame's samples.
  int32_t LeftAt(int frame) const { return m_audio->Left(static_cast<size_t>(frame) * 735 + 367); }
  int32_t RightAt(int frame) const {
    return m_audio->Right(static_cast<size_t>(frame) * 735 + 367);
  }
  // Runs until the variable reads `value`; the frame it did, or -1.
  int FrameWhen(const std::string& name, const std::string& value, int limit) {
    for (int i = 0; i < limit; ++i) {
      Frames(1);
      if (Var(name) == value) return static_cast<int>(m_frame - 1);
    }
    return -1;
  }
  // The value a fade from `from` to `to` over `ms` started in frame
  // `start` has k frames later: tweens start at their first advance, in
  // the frame after the tag.
  static int32_t FadeValue(int32_t from, int32_t to, int32_t ms, int k, int start = 0) {
    if (k < 1) return from;
    const int64_t elapsed = ((start + k) * 1000 / 60) - ((start + 1) * 1000 / 60);
    if (elapsed >= ms) return to;
    return static_cast<int32_t>(from + (to - from) * static_cast<double>(elapsed) / ms);
  }

  CTweenRegistry m_tweens;
  std::shared_ptr<CCaptureAudioDevice> m_audio;
  std::shared_ptr<CSoundSubsystem> m_sound;
};

TEST_F(SoundTagsTest, FadeInStartsSilentAndReachesFullVolume) {
  WriteConstant("bgm.wav", 5, 10000, 10000);
  StartSound("[splay file=bgm time=2000][stop]");
  Frames(200);
  for (const int k : {0, 1, 30, 60, 90, 120, 121, 150, 199}) {
    SCOPED_TRACE(k);
    EXPECT_EQ(LeftAt(k), Level(10000, FadeValue(0, 1000, 2000, k)));
  }
  EXPECT_EQ(LeftAt(0), 0);
  EXPECT_EQ(LeftAt(121), 10000);
}

TEST_F(SoundTagsTest, FadeOutStopsAndRemovesTheChannel) {
  WriteConstant("bgm.wav", 5, 10000, 10000);
  StartSound("[splay file=bgm][sstop time=1000][stop]");
  Frames(100);
  const int32_t channel = m_sound->GetCurrentMusic();
  for (const int k : {0, 1, 31, 60}) {
    EXPECT_EQ(LeftAt(k), Level(10000, FadeValue(1000, 0, 1000, k))) << k;
  }
  // The fade ends in frame 61 (1000 ms after its first step); from then on
  // the channel is gone.
  EXPECT_EQ(LeftAt(61), 0);
  EXPECT_EQ(LeftAt(99), 0);
  EXPECT_FALSE(m_sound->GetMusic().HasChannel(channel));
  ASSERT_TRUE(m_sound->GetMusicInfo());
  EXPECT_FALSE(m_sound->GetMusicInfo()->playing);
  EXPECT_EQ(m_sound->GetMusicInfo()->gain, -1);
}

TEST_F(SoundTagsTest, GainLayersMultiplyWithTheMasterVolumes) {
  WriteConstant("bgm.wav", 5, 10000, 10000);
  WriteConstant("se.wav", 5, 8000, 8000);
  StartSound("[var name=s.bgmvol data=500][splay file=bgm gain=500][stop]\n");
  Frames(2);
  EXPECT_EQ(m_sound->GetMusic().ComputeVolume(m_sound->GetCurrentMusic()), 250);
  EXPECT_EQ(VolumeToHundredths(250), -1204);
  EXPECT_EQ(LeftAt(1), Level(10000, 250));
  EXPECT_NEAR(LeftAt(1), 2500, 1);
  // The master volume is read every frame.
  m_engine->GetVariables().SetInt("s.bgmvol", 1000);
  Frames(1);
  EXPECT_EQ(LeftAt(2), Level(10000, 500));
}

TEST_F(SoundTagsTest, EffectGainVariableIsTheThirdLayer) {
  WriteConstant("se.wav", 5, 8000, 8000);
  StartSound(
      "[var name=s.segain.a data=500][var name=s.sevol data=800][seplay id=a file=se "
      "gain=500][stop]");
  Frames(2);
  const int32_t channel = m_sound->FindEffectChannel("a");
  EXPECT_EQ(m_sound->GetEffects().GetLayer(channel, CSoundManager::kVariableLayer), 500);
  EXPECT_EQ(m_sound->GetEffects().ComputeVolume(channel), 200);
  EXPECT_EQ(LeftAt(1), Level(8000, 200));
  m_engine->GetVariables().SetInt("s.segain.a", 1000);
  Frames(1);
  EXPECT_EQ(m_sound->GetEffects().ComputeVolume(channel), 400);
  EXPECT_EQ(LeftAt(2), Level(8000, 400));
}

TEST_F(SoundTagsTest, FinishEventAndWaitFollowTheTailOfTheEffect) {
  // 1000 frames of sound in 100 ms halves: the player stops in the frame
  // whose pump first sees the mixer past the first half (6 * 735 >= 4410).
  WriteConstant("se.wav", 1000.0 / 44100, 5000, 5000);
  StartSound(
      "[seplay id=a file=se buffer=100][setonsoundfinish id=a label=done]"
      "[wait se=a][debugprint data=waited][stop]\n*done\n[var name=t.done data=1][stop]");
  EXPECT_EQ(FrameWhen("t.done", "1", 30), 6);
  EXPECT_EQ(LeftAt(0), 5000);
  EXPECT_EQ(m_audio->Left(1000), 0);
  // The handler jumped away, and the wait ended with it.
  EXPECT_THAT(Printed(), testing::ElementsAre());

  // Without a handler the wait ends in the same frame.
  m_engine.reset();
  m_subsystems.clear();
  m_frame = 0;
  StartSound("[seplay id=b file=se buffer=100][wait se=b][var name=t.waited data=1][stop]");
  EXPECT_EQ(FrameWhen("t.waited", "1", 30), 6);
}

TEST_F(SoundTagsTest, MusicFinishEventWithoutId) {
  WriteConstant("bgm.wav", 0.01, 100, 100);
  StartSound(
      "[splay file=bgm loop=0 buffer=-1][setonsoundfinish label=done][stop]\n*done\n"
      "[var name=t.done data=1][stop]");
  // Whole buffer: 441 frames are mixed out in frame 0; frame 1 sees it.
  EXPECT_EQ(FrameWhen("t.done", "1", 10), 1);
}

TEST_F(SoundTagsTest, CrossFadeMixesOutTheOldAndInTheNew) {
  WriteConstant("one.wav", 5, 10000, 10000);
  WriteConstant("two.wav", 5, 4000, 4000);
  StartSound("[splay file=one][wait time=100][sxfade file=two time=1000][stop]");
  while (m_sound->GetPreviousMusic() == 0 && m_frame < 20) Frames(1);
  const int start = static_cast<int>(m_frame) - 1;  // the frame sxfade ran in
  ASSERT_EQ(start, 7);
  EXPECT_EQ(LeftAt(start - 1), 10000);
  const int32_t old_channel = m_sound->GetPreviousMusic();
  Frames(80);
  for (const int k : {0, 1, 30, 61}) {
    const int32_t out = FadeValue(1000, 0, 1000, k, start);
    const int32_t in = FadeValue(0, 1000, 1000, k, start);
    EXPECT_NEAR(LeftAt(start + k), Level(10000, out) + Level(4000, in), 1) << k;
  }
  EXPECT_EQ(LeftAt(start + 70), 4000);
  EXPECT_FALSE(m_sound->GetMusic().HasChannel(old_channel));
}

TEST_F(SoundTagsTest, SkippableEffectsAreNotPlayedWhileSkipping) {
  WriteConstant("se.wav", 2, 3000, 3000);
  StartSound(
      "[skip unread=1][seplay id=a file=se loop=1][wait time=50][exec command=skip]"
      "[seplay id=a file=se skippable=1][seplay id=b file=se skippable=0][stop]");
  Frames(10);
  // The earlier channel of "a" stopped, and nothing new plays under "a";
  // "b" is not skippable and plays.
  EXPECT_FALSE(m_sound->ChannelExists("a"));
  EXPECT_TRUE(m_sound->IsChannelPlaying("b"));
  EXPECT_EQ(LeftAt(9), 3000);
}

TEST_F(SoundTagsTest, AvoidModeSilencesEverything) {
  WriteConstant("bgm.wav", 5, 10000, 10000);
  WriteConstant("se.wav", 5, 2000, 2000);
  StartSound("[splay file=bgm][seplay id=a file=se loop=1][stop]");
  Frames(2);
  EXPECT_EQ(LeftAt(1), 12000);
  m_engine->SwitchAvoid(true);
  Frames(2);
  EXPECT_EQ(LeftAt(3), 0);
  m_engine->SwitchAvoid(false);
  Frames(2);
  EXPECT_EQ(LeftAt(5), 12000);
}

TEST_F(SoundTagsTest, PanFadesMoveTheSound) {
  WriteConstant("bgm.wav", 5, 10000, 10000);
  StartSound("[splay file=bgm pan=-500][wait time=100][span pan=500 time=500][stop]");
  Frames(3);
  EXPECT_EQ(LeftAt(2), 10000);
  EXPECT_EQ(RightAt(2), Level(10000, 500));
  Frames(60);
  EXPECT_EQ(LeftAt(62), Level(10000, 500));
  EXPECT_EQ(RightAt(62), 10000);
  EXPECT_EQ(m_sound->GetMusicInfo()->pan, 500);
}

TEST_F(SoundTagsTest, IntroAndLoopMusicLoopsAtTheRightSample) {
  std::vector<int16_t> intro, loop;
  for (int i = 0; i < 30000; ++i) intro.insert(intro.end(), {static_cast<int16_t>(i % 7000), 1});
  for (int i = 0; i < 20000; ++i) loop.insert(loop.end(), {static_cast<int16_t>(-(i % 5000)), 2});
  WriteFile("m_a.wav", MakeWave(CWaveFormat{}, Samples16(intro)));
  WriteFile("m_b.wav", MakeWave(CWaveFormat{}, Samples16(loop)));
  StartSound("[splay file=m_a.wav][stop]");
  Frames(250);  // 183,750 frames: the intro and seven passes of the loop
  for (size_t i = 0; i < 30000; ++i) ASSERT_EQ(m_audio->Left(i), intro[2 * i]) << i;
  for (size_t i = 30000; i < 180000; ++i) {
    ASSERT_EQ(m_audio->Left(i), loop[2 * ((i - 30000) % 20000)]) << i;
    ASSERT_EQ(m_audio->Right(i), 2) << i;
  }
}

TEST_F(SoundTagsTest, VarTagReportsChannels) {
  WriteConstant("bgm.wav", 5, 100, 100);
  StartSound(
      "[splay file=bgm gain=700 pan=-300][seplay id=x file=bgm][seplay id=y file=bgm gain=20]"
      "[var name=t.m system=get_sound_info][var name=t.y system=get_sound_info id=y]"
      "[var name=t.z system=get_sound_info id=z][stop]");
  Frames(2);
  EXPECT_EQ(Var("t.m.playing"), "1");
  EXPECT_EQ(Var("t.m.gain"), "700");
  EXPECT_EQ(Var("t.m.pan"), "-300");
  EXPECT_EQ(Var("t.m.size"), "2");
  EXPECT_EQ(Var("t.m.0.id"), "x");
  EXPECT_EQ(Var("t.m.0.gain"), "1000");
  EXPECT_EQ(Var("t.m.1.id"), "y");
  EXPECT_EQ(Var("t.y.gain"), "20");
  EXPECT_EQ(Var("t.y.playing"), "1");
  EXPECT_EQ(Var("t.z.playing"), "0");
}

TEST_F(SoundTagsTest, MissingFilesAreReportedAndTheScriptGoesOn) {
  WriteConstant("bgm_a.wav", 0.1, 100, 100);
  StartSound("[splay file=nothing][seplay id=a file=none][debugprint data=after][stop]");
  Frames(2);
  EXPECT_TRUE(Logged("指定されたファイルは見つからないか、非対応形式です。"));
  EXPECT_THAT(Printed(), testing::ElementsAre("after"));
  EXPECT_FALSE(m_sound->ChannelExists("a"));
}

TEST_F(SoundTagsTest, FastForwardOnlyRecords) {
  WriteConstant("bgm.wav", 1, 100, 100);
  bool fast = true;
  m_audio = std::make_shared<CCaptureAudioDevice>();
  CTweenRegistry* registry = &m_tweens;
  m_sound = std::make_shared<CSoundSubsystem>(
      m_audio, std::make_shared<CTweenFader>([registry] { return registry; }));
  m_sound->SetFastForwardQuery([&fast] { return fast; });
  m_subsystems.push_back(m_sound);
  Start("[splay file=bgm][seplay id=a file=bgm loop=1][stop]");
  Frames(2);
  EXPECT_EQ(m_sound->GetCurrentMusic(), 0);
  EXPECT_FALSE(m_sound->ChannelExists("a"));
  EXPECT_EQ(m_sound->GetRecord().music.GetString("file"), "bgm");
  EXPECT_EQ(m_sound->GetRecord().effects.at("a").GetString("file"), "bgm");
  EXPECT_EQ(LeftAt(1), 0);
}

TEST_F(SoundTagsTest, RecordsTheLoopingTagsForSaving) {
  WriteConstant("bgm.wav", 1, 100, 100);
  StartSound(
      "[splay file=bgm][sfade gain=300][seplay id=a file=bgm loop=1][sepan id=a pan=40]"
      "[seplay id=b file=bgm][sestop id=c][stop]");
  Frames(1);
  const CSoundSubsystem::CRecord& record = m_sound->GetRecord();
  EXPECT_TRUE(record.music_playing);
  EXPECT_EQ(record.music.GetString("file"), "bgm");
  EXPECT_EQ(record.music.GetString("gain"), "300");
  EXPECT_EQ(record.effects.at("a").GetString("pan"), "40");
  EXPECT_TRUE(record.effects.at("b").GetName().empty());
}

}  // namespace
}  // namespace velmora
