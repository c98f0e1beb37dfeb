// The sound managers: channel ids, the layer products, fades through the
// tween registry, muting, and stopped channels dropped by any manager's
// next load.
#include "sound/sound_manager.h"

#include "animation/tween_registry.h"
#include "capture_device.h"
#include "sound/audio_mixer.h"
#include "sound/tween_fader.h"
#include "sound_fixture.h"

namespace velmora {
namespace {

// Two sound managers share one player factory, one loader set and one tween fader, and one mixer
// feeds a capture device. Frame moves the test clock by 16 ms, advances the tweens, pumps both
// managers and lets the device capture. The tests check that a channel's volume is the master
// times every layer in thousandths, that channel ids are not reused, that stopped channels are
// dropped by any manager's next load, and how fades and muting behave.
class SoundManagerTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    m_mixer = std::make_shared<CAudioMixer>(44100);
    m_device.SetSource(m_mixer.get());
    // The factory reads m_now through the lambda, so player time follows the clock that Frame
    // advances.
    auto players = std::make_shared<CSoundPlayerFactory>(m_mixer, [this] { return m_now; });
    auto loaders = CSoundLoaders::CreateDefault(m_files);
    CTweenRegistry* registry = &m_tweens;
    // The fader reaches the registry through a lambda that holds its address, so every fade goes
    // into m_tweens.
    auto fader = std::make_shared<CTweenFader>([registry] { return registry; });
    m_music = std::make_unique<CSoundManager>(players, loaders, fader);
    m_effects = std::make_unique<CSoundManager>(players, loaders, fader);
    // Three seconds at 44100 Hz; short.wav's 100 frames end well inside one 16 ms frame of about
    // 706 samples.
    WriteFile("long.wav", MakeWave(CWaveFormat{}, Constant16(44100 * 3, 1000, 1000)));
    WriteFile("short.wav", MakeWave(CWaveFormat{}, Constant16(100, 1000, 1000)));
  }
  void TearDown() override {
    m_music.reset();
    m_effects.reset();
    m_tweens.Clear();
    // The device holds the mixer as a raw pointer, so it is detached before the fixture releases
    // m_mixer.
    m_device.SetSource(nullptr);
    SoundTest::TearDown();
  }
  void Frame() {
    m_now += 16;
    // Tweens advance before the pumps, so each pump sees the layer values of this frame.
    m_tweens.Advance(m_now);
    m_music->Pump();
    m_effects->Pump();
    m_device.AfterFrame(m_now);
  }

  std::shared_ptr<CAudioMixer> m_mixer;
  CCaptureAudioDevice m_device;
  CTweenRegistry m_tweens;
  std::unique_ptr<CSoundManager> m_music;
  std::unique_ptr<CSoundManager> m_effects;
  uint32_t m_now = 5000;
};

TEST_F(SoundManagerTest, VolumeIsTheMasterTimesEveryLayer) {
  struct Case {
    int32_t master;
    std::vector<std::pair<int32_t, int32_t>> layers;
    int32_t volume;
  };
  // Each layer scales the master by value/1000 and the result is rounded half up, e.g. 800 ×
  // 500/1000 × 500/1000 = 200.
  const Case cases[] = {
      {1000, {}, 1000},
      {500, {{0, 500}}, 250},
      {800, {{0, 500}, {1, 500}}, 200},
      {1000, {{-1, 0}, {0, 1000}}, 0},
      {333, {{0, 333}}, 111},         // 110.889 rounds up
      {1000, {{0, 1}, {1, 499}}, 0},  // 0.499 rounds down
      {1000, {{0, 1}, {1, 500}}, 1},  // 0.5 rounds up
      {0, {{0, 1000}}, 0},
  };
  for (const Case& c : cases) {
    // Each case uses a fresh channel and stops it at the end, so one case's layers never carry
    // into the next.
    const int32_t id = m_music->LoadChannel("long", 0);
    ASSERT_NE(id, 0);
    m_music->SetMasterVolume(c.master);
    for (const auto& [key, value] : c.layers) m_music->SetLayerVolume(id, key, value, 0);
    EXPECT_EQ(m_music->ComputeVolume(id), c.volume) << c.master;
    // Time 0 sets the player's volume at once, without a pump.
    EXPECT_EQ(m_music->GetPlayer(id)->GetVolume(), c.volume);
    m_music->StopChannel(id, 0);
  }
}

TEST_F(SoundManagerTest, ChannelIdsAreNeverReusedAndMissingOnesAnswerDefaults) {
  const int32_t first = m_music->LoadChannel("long", 0);
  m_music->StopChannel(first, 0);
  const int32_t second = m_music->LoadChannel("long", 0);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(second, 2);
  EXPECT_EQ(m_music->GetChannelVolume(second), 1000);
  // 0 answers a failed load and is never a valid id.
  EXPECT_EQ(m_music->LoadChannel("missing", 0), 0);
  EXPECT_EQ(m_music->GetChannelState(first), 0);
  EXPECT_EQ(m_music->GetChannelVolume(first), -1);
  EXPECT_EQ(m_music->GetChannelPan(first), 0);
  // PlayChannel answers false on success, so true here is the failure for a channel that is gone.
  EXPECT_TRUE(m_music->PlayChannel(first, 0, false));
  // Nothing happens to a channel that does not exist.
  m_music->StopChannel(99, 100);
  m_music->SetLayerVolume(99, 0, 10, 100);
  m_music->SetChannelPan(99, 10, 100);
}

TEST_F(SoundManagerTest, StoppedChannelsGoAtTheNextLoadInAnyManager) {
  const int32_t effect = m_effects->LoadChannel("short", -1);
  ASSERT_FALSE(m_effects->PlayChannel(effect, 0, false));
  // Three frames play the short sound out; its state is 0 but the channel stays until a load.
  for (int i = 0; i < 3; ++i) Frame();
  EXPECT_EQ(m_effects->GetChannelState(effect), 0);
  EXPECT_TRUE(m_effects->HasChannel(effect));
  // A channel loaded but never played is stopped too.
  const int32_t idle = m_music->LoadChannel("long", 0);
  // The load in m_music swept the stopped channel of m_effects, and the next line's load sweeps
  // back the other way.
  EXPECT_FALSE(m_effects->HasChannel(effect));
  m_effects->LoadChannel("long", 0);
  EXPECT_FALSE(m_music->HasChannel(idle));
}

TEST_F(SoundManagerTest, FadesStepWithTheRegistryAndFadeOutRemoves) {
  const int32_t id = m_music->LoadChannel("long", 0);
  ASSERT_FALSE(m_music->PlayChannel(id, 1000, true));
  EXPECT_EQ(m_music->GetLayer(id, CSoundManager::kFadeLayer), 0);
  Frame();  // the fade's first step: its start
  const uint32_t start = m_now;
  while (m_now < start + 500) Frame();
  EXPECT_EQ(m_music->GetLayer(id, CSoundManager::kFadeLayer), static_cast<int32_t>(m_now - start));
  // A new fade of the same layer replaces the running one.
  m_music->SetLayerVolume(id, CSoundManager::kFadeLayer, 200, 0);
  Frame();
  EXPECT_EQ(m_music->GetLayer(id, CSoundManager::kFadeLayer), 200);
  m_music->StopChannel(id, 300);
  Frame();
  EXPECT_TRUE(m_music->HasChannel(id));
  // Twenty frames are 320 ms, past the 300 ms fade-out, which removes the channel and its tween.
  for (int i = 0; i < 20; ++i) Frame();
  EXPECT_FALSE(m_music->HasChannel(id));
  EXPECT_EQ(m_tweens.Size(), 0u);
}

TEST_F(SoundManagerTest, MuteSilencesAndUnmuteRestores) {
  const int32_t id = m_effects->LoadChannel("long", 0);
  m_effects->SetLayerVolume(id, 0, 500, 0);
  ASSERT_FALSE(m_effects->PlayChannel(id, 0, true));
  m_effects->SetMute(true);
  EXPECT_EQ(m_effects->GetPlayer(id)->GetVolume(), 0);
  m_effects->SetMasterVolume(800);
  m_effects->SetLayerVolume(id, 0, 700, 0);
  EXPECT_EQ(m_effects->GetPlayer(id)->GetVolume(), 0);
  // A channel started while muted stays silent too.
  const int32_t late = m_effects->LoadChannel("long", 0);
  ASSERT_FALSE(m_effects->PlayChannel(late, 0, true));
  EXPECT_EQ(m_effects->GetPlayer(late)->GetVolume(), 0);
  Frame();
  EXPECT_EQ(m_device.Left(100), 0);
  m_effects->SetMute(false);
  // Changes made while muted were kept: 800 × 700/1000 = 560, and the late channel has only the
  // master, 800.
  EXPECT_EQ(m_effects->GetPlayer(id)->GetVolume(), 560);
  EXPECT_EQ(m_effects->GetPlayer(late)->GetVolume(), 800);
}

}  // namespace
}  // namespace velmora
