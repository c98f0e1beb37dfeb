// The players: two-half streaming, whole-buffer mode, the finish timing, the
// mixer's output of each format, volumes and pans.
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "capture_device.h"
#include "sound/audio_mixer.h"
#include "sound/player_pump.h"
#include "sound/sound_loaders.h"
#include "sound/sound_player.h"
#include "sound/sound_volume.h"
#include "sound/wave.h"
#include "sound_fixture.h"

namespace velmora {
namespace {

// A sound held in memory: `data` once, then (when set) `loop_part` for ever
// after, like an intro-and-loop pair.
class CMemorySound final : public ISound {
 public:
  CMemorySound(std::string data, int32_t channels = 2, int32_t bits = 16, int32_t rate = 44100)
      : m_data(std::move(data)), m_channels(channels), m_bits(bits), m_rate(rate) {}
  bool Open(const std::shared_ptr<CFile>&) override { return false; }
  void LoadToMemory() override {}
  int32_t Read(void* buffer, int32_t bytes) override {
    const int32_t n = std::min<int32_t>(bytes, static_cast<int32_t>(m_data.size()) - m_position);
    std::memcpy(buffer, m_data.data() + m_position, static_cast<size_t>(n));
    m_position += n;
    ++reads;
    return n;
  }
  void Rewind() override {
    m_position = 0;
    ++rewinds;
  }
  int32_t GetSampleRate() const override { return m_rate; }
  int32_t GetBitsPerSample() const override { return m_bits; }
  uint16_t GetChannels() const override { return static_cast<uint16_t>(m_channels); }
  int32_t GetDataSize() const override { return static_cast<int32_t>(m_data.size()); }
  int32_t GetLoopPartSize() const override { return 0; }

  int reads = 0;
  int rewinds = 0;

 private:
  std::string m_data;
  int32_t m_position = 0;
  int32_t m_channels, m_bits, m_rate;
};

// Stereo frames whose left sample counts up from `first` and whose right
// sample is its negative, so that any lost, repeated or shifted frame shows.
std::string Ramp(int32_t frames, int32_t first = 1) {
  std::vector<int16_t> samples;
  for (int32_t i = 0; i < frames; ++i) {
    const auto value = static_cast<int16_t>((first + i) % 30000);
    samples.push_back(value);
    samples.push_back(static_cast<int16_t>(-value));
  }
  return Samples16(samples);
}

// Where two byte strings first differ (in 4-byte frames), -1 when equal.
int64_t FirstDifference(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    if (a[i] != b[i]) return static_cast<int64_t>(i / 4);
  }
  return a.size() == b.size() ? -1 : static_cast<int64_t>(n / 4);
}

class PlayerTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    m_mixer = std::make_shared<CAudioMixer>(44100);
    m_device.SetSource(m_mixer.get());
    m_player = std::make_shared<CSoundPlayer>(m_mixer, [this] { return m_now; });
    m_player->SetFinishCallback([this] { m_finished_frame = m_frame; });
  }
  void TearDown() override {
    m_player.reset();
    m_device.SetSource(nullptr);
    SoundTest::TearDown();
  }

  // One engine frame: pump, then mix 735 frames.
  void Frame() {
    m_player->Pump();
    m_device.AfterFrame(m_now);
    ++m_frame;
    m_now += 16;
  }
  void Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
  }
  // The output's frames [from, from + count) as raw little-endian bytes.
  std::string Output(size_t from, size_t count) {
    std::vector<int16_t> part(
        m_device.samples.begin() + static_cast<ptrdiff_t>(from * 2),
        m_device.samples.begin() + static_cast<ptrdiff_t>((from + count) * 2));
    return Samples16(part);
  }

  std::shared_ptr<CAudioMixer> m_mixer;
  CCaptureAudioDevice m_device;
  std::shared_ptr<CSoundPlayer> m_player;
  uint32_t m_now = 1000;
  int m_frame = 0;
  int m_finished_frame = -1;
};

TEST(SoundVolumeTest, VolumeAndPanMappings) {
  struct Case {
    int32_t value;
    int32_t volume;  // hundredths of a decibel
    int32_t pan;
  };
  const Case cases[] = {
      {-5000, -10000, -10000}, {-1000, -10000, -10000}, {-999, -10000, -60000},
      {-500, -10000, -602},    {-1, -10000, 0},         {0, -10000, 0},
      {1, -6000, 0},           {10, -4000, 9},          {250, -1204, 250},
      {500, -602, 602},        {999, -1, 6000},         {1000, 0, 10000},
      {4000, 0, 10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(VolumeToHundredths(c.value), c.volume);
    if (c.value != -999 && c.value != 999 && c.value != -1 && c.value != 1) {
      EXPECT_EQ(PanToHundredths(c.value), c.pan);
    }
  }
  // The pan's near-edge values follow the logarithm.
  EXPECT_EQ(PanToHundredths(999), 6000);
  EXPECT_EQ(PanToHundredths(-999), -6000);
  EXPECT_EQ(PanToHundredths(1), 1);
  EXPECT_EQ(PanToHundredths(-1), -1);
  EXPECT_EQ(PanToHundredths(250), 250);

  // Gains: 10^(V / 2000); -10000 is silence.
  EXPECT_FLOAT_EQ(HundredthsToGain(0), 1.0f);
  EXPECT_NEAR(HundredthsToGain(-602), 0.5f, 0.0002f);
  EXPECT_FLOAT_EQ(HundredthsToGain(-10000), 0.0f);
  const CStereoGain right = ComputeStereoGain(1000, 500);
  EXPECT_NEAR(right.left, 0.5f, 0.0002f);
  EXPECT_FLOAT_EQ(right.right, 1.0f);
  const CStereoGain left = ComputeStereoGain(500, -1000);
  EXPECT_NEAR(left.left, 0.5f, 0.0002f);
  EXPECT_FLOAT_EQ(left.right, 0.0f);
}

TEST_F(PlayerTest, StreamsEveryFrameInOrderThenStopsAfterTheTail) {
  // 100 ms halves (4410 frames); 3.5 halves of data.
  const std::string data = Ramp(15435);
  auto sound = std::make_shared<CMemorySound>(data);
  ASSERT_FALSE(m_player->OpenPlayer(sound, 100));
  EXPECT_EQ(m_player->GetHalfSize(), 4410 * 4);
  ASSERT_FALSE(m_player->Play(false));
  EXPECT_EQ(m_player->GetState(), 1);
  EXPECT_EQ(m_player->GetStartTime(), 1000u);
  m_device.AfterFrame(m_now);  // the frame it started in
  ++m_frame;
  Frames(40);
  EXPECT_EQ(FirstDifference(Output(0, 15435), data), -1);
  EXPECT_EQ(
      FirstDifference(Output(15435, 4410 * 4 - 15435), std::string((4410 * 4 - 15435) * 4, '\0')),
      -1);
  // The data end in the fourth half (filled when the mixer entered the
  // third); a silent half follows when the mixer enters the fourth, and the
  // player stops when the mixer leaves it: the first frame at or after
  // 4 * 4410 mixed frames.
  EXPECT_EQ(m_finished_frame, (4 * 4410 + 734) / 735);
  EXPECT_EQ(m_player->GetState(), 0);
}

TEST_F(PlayerTest, ShortSoundFinishesWhenTheMixerLeavesTheFirstHalf) {
  auto sound = std::make_shared<CMemorySound>(Ramp(1000));
  ASSERT_FALSE(m_player->OpenPlayer(sound, 100));
  ASSERT_FALSE(m_player->Play(false));
  m_device.AfterFrame(m_now);
  ++m_frame;
  Frames(20);
  EXPECT_EQ(FirstDifference(Output(0, 1000), Ramp(1000)), -1);
  // Play leaves the tail at 2; the first pump fills the second half with
  // silence (1); the pump after the mixer reached 4410 frames ends it.
  EXPECT_EQ(m_finished_frame, 6);
}

TEST_F(PlayerTest, LoopingStreamRepeatsWithoutAGap) {
  const std::string data = Ramp(3000);
  auto sound = std::make_shared<CMemorySound>(data);
  ASSERT_FALSE(m_player->OpenPlayer(sound, 50));
  ASSERT_FALSE(m_player->Play(true));
  EXPECT_EQ(m_player->GetState(), 2);
  m_device.AfterFrame(m_now);
  ++m_frame;
  Frames(30);
  for (size_t pass = 0; pass < 7; ++pass) {
    EXPECT_EQ(FirstDifference(Output(pass * 3000, 3000), data), -1) << pass;
  }
  EXPECT_EQ(m_finished_frame, -1);
  m_player->Stop();
  EXPECT_EQ(m_player->GetState(), 0);
  const size_t stopped = m_device.Frames();
  Frames(2);
  EXPECT_EQ(FirstDifference(Output(stopped, 1470), std::string(1470 * 4, '\0')), -1);
}

TEST_F(PlayerTest, IntroAndLoopPairLoopsAtTheSeam) {
  const std::string intro = Ramp(5000, 1);
  const std::string loop = Ramp(3000, 10001);
  WriteFile("m_a.wav", MakeWave(CWaveFormat{}, intro));
  WriteFile("m_b.wav", MakeWave(CWaveFormat{}, loop));
  for (const int32_t buffer : {100, -1}) {
    SCOPED_TRACE(buffer);
    SoundPtr sound;
    ASSERT_FALSE(CSoundLoaders::CreateDefault(m_files)->LoadByName(sound, "m_a"));
    m_device.samples.clear();
    ASSERT_FALSE(m_player->OpenPlayer(sound, buffer));
    ASSERT_FALSE(m_player->Play(true));
    m_device.AfterFrame(m_now);
    Frames(40);
    EXPECT_EQ(FirstDifference(Output(0, 5000), intro), -1);
    for (size_t pass = 0; pass < 6; ++pass) {
      EXPECT_EQ(FirstDifference(Output(5000 + pass * 3000, 3000), loop), -1) << pass;
    }
    m_player->Stop();
  }
}

TEST_F(PlayerTest, WholeBufferPlaysOnceAndFinishesWhenItRunsOut) {
  const std::string data = Ramp(2000);
  ASSERT_FALSE(m_player->OpenPlayer(std::make_shared<CMemorySound>(data), -1));
  EXPECT_TRUE(m_player->IsWholeBuffer());
  ASSERT_FALSE(m_player->Play(false));
  m_device.AfterFrame(m_now);
  ++m_frame;
  Frames(5);
  EXPECT_EQ(FirstDifference(Output(0, 2000), data), -1);
  EXPECT_EQ(FirstDifference(Output(2000, 1000), std::string(4000, '\0')), -1);
  // Mixed out during frame 2 (frames 1470-2204); seen by frame 3's pump.
  EXPECT_EQ(m_finished_frame, 3);
}

TEST_F(PlayerTest, EightBitAndMonoReachBothSidesOnTheSixteenBitScale) {
  std::string mono8;
  for (int i = 0; i < 100; ++i) mono8.push_back(static_cast<char>(128 + 10));
  ASSERT_FALSE(m_player->OpenPlayer(std::make_shared<CMemorySound>(mono8, 1, 8), 100));
  ASSERT_FALSE(m_player->Play(false));
  m_device.AfterFrame(m_now);
  EXPECT_EQ(m_device.Left(0), 2560);
  EXPECT_EQ(m_device.Right(99), 2560);
  EXPECT_EQ(m_device.Left(100), 0);  // 8-bit silence is 128
}

TEST_F(PlayerTest, VolumeAndPanScaleTheSamples) {
  struct Case {
    int32_t volume;
    int32_t pan;
    int16_t left;
    int16_t right;
  };
  const Case cases[] = {
      {1000, 0, 10000, 10000},  {500, 0, 5000, 5000},
      {250, 0, 2500, 2500},     {0, 0, 0, 0},
      {1000, 500, 5000, 10000}, {1000, -500, 10000, 5000},
      {1000, 1000, 0, 10000},   {500, -500, 5000, 2500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.volume << " " << c.pan);
    m_device.samples.clear();
    ASSERT_FALSE(
        m_player->OpenPlayer(std::make_shared<CMemorySound>(Constant16(735, 10000, 10000)), 100));
    m_player->SetVolume(c.volume);
    m_player->SetPan(c.pan);
    ASSERT_FALSE(m_player->Play(false));
    m_device.AfterFrame(m_now);
    EXPECT_NEAR(m_device.Left(100), c.left, 1);
    EXPECT_NEAR(m_device.Right(100), c.right, 1);
    m_player->Stop();
  }
}

TEST_F(PlayerTest, OtherRatesAreResampledToTheDeviceRate) {
  // One second at 22,050 Hz of a constant lasts one second at 44,100 Hz
  // (the filter rings for a few milliseconds after the sudden start).
  ASSERT_FALSE(m_player->OpenPlayer(
      std::make_shared<CMemorySound>(Constant16(22050, 8000, -8000), 2, 16, 22050), -1));
  ASSERT_FALSE(m_player->Play(false));
  m_device.Render(50000);
  for (size_t frame : {200u, 1000u, 22050u, 44000u}) {
    EXPECT_NEAR(m_device.Left(frame), 8000, 80) << frame;
    EXPECT_NEAR(m_device.Right(frame), -8000, 80) << frame;
  }
  EXPECT_EQ(m_device.Left(44200), 0);
  // A sine at 1 kHz from 48 kHz keeps its frequency: count sign changes.
  std::vector<int16_t> sine;
  for (int i = 0; i < 48000; ++i) {
    const auto v =
        static_cast<int16_t>(std::lround(12000 * std::sin(2 * M_PI * 1000 * i / 48000.0)));
    sine.push_back(v);
    sine.push_back(v);
  }
  m_device.samples.clear();
  ASSERT_FALSE(
      m_player->OpenPlayer(std::make_shared<CMemorySound>(Samples16(sine), 2, 16, 48000), -1));
  ASSERT_FALSE(m_player->Play(false));
  m_device.Render(44100);
  int crossings = 0;
  double peak = 0;
  for (size_t i = 100; i < 44000; ++i) {
    if ((m_device.Left(i) < 0) != (m_device.Left(i + 1) < 0)) ++crossings;
    peak = std::max(peak, std::abs(static_cast<double>(m_device.Left(i))));
  }
  EXPECT_NEAR(crossings, 2 * 1000 * 43900 / 44100, 4);
  EXPECT_NEAR(peak, 12000, 200);
}

TEST_F(PlayerTest, SmallBuffersAreLongerThanWhatTheMixerPlaysBetweenRefills) {
  // H is at least two device blocks and two frames, in the sound's frames.
  struct Case {
    int32_t buffer_ms;
    int32_t rate;
    int32_t channels;
    int32_t half_frames;
  };
  const Case cases[] = {{10, 44100, 2, 4098},  {1, 44100, 2, 4098}, {50, 22050, 1, 2049},
                        {50, 48000, 2, 4461},  {100, 44100, 2, 4410}, {0, 22050, 2, 44100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.buffer_ms << " ms at " << c.rate);
    ASSERT_FALSE(m_player->OpenPlayer(
        std::make_shared<CMemorySound>(Ramp(10), c.channels, 16, c.rate), c.buffer_ms));
    EXPECT_EQ(m_player->GetHalfSize(), c.half_frames * c.channels * 2);
  }
}

TEST_F(PlayerTest, PumpThreadFeedsTheStreamWhileTheFrameThreadIsBlocked) {
  // The audio thread plays 2 s of a ramp (about twice as fast as real time)
  // while this, the frame thread, never pumps: the pump thread alone must
  // refill the halves, with neither a stale half nor a gap.
  const std::string data = Ramp(2 * 44100);
  auto pump = std::make_shared<CPlayerPump>();
  auto player = std::make_shared<CSoundPlayer>(m_mixer, [this] { return m_now; }, pump);
  int finished = 0;
  player->SetFinishCallback([&finished] { ++finished; });
  ASSERT_FALSE(player->OpenPlayer(std::make_shared<CMemorySound>(data), 100));
  ASSERT_FALSE(player->Play(false));
  constexpr int32_t kBlock = 512;
  std::thread audio([this] {
    for (int32_t done = 0; done < 3 * 44100; done += kBlock) {
      m_device.Render(kBlock);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  audio.join();
  EXPECT_EQ(FirstDifference(Output(0, 2 * 44100), data), -1);
  EXPECT_EQ(FirstDifference(Output(2 * 44100, 44100), std::string(44100 * 4, '\0')), -1);
  // The end was found on the pump thread; the frame thread's next pump
  // stops the player and calls back.
  EXPECT_EQ(finished, 0);
  EXPECT_EQ(player->GetState(), 1);
  player->Pump();
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(player->GetState(), 0);
}

TEST_F(PlayerTest, BrokenSoundsEndCleanly) {
  // A looping sound that delivers nothing fails to play.
  ASSERT_FALSE(m_player->OpenPlayer(std::make_shared<CMemorySound>(""), 100));
  EXPECT_TRUE(m_player->Play(true));
  EXPECT_EQ(m_player->GetState(), 0);
  // Played once, an empty sound ends like any other: with its callback.
  ASSERT_FALSE(m_player->OpenPlayer(std::make_shared<CMemorySound>(""), 100));
  ASSERT_FALSE(m_player->Play(false));
  Frames(10);
  EXPECT_EQ(m_finished_frame, 6);
  // Formats the mixer cannot play are refused when the player opens.
  EXPECT_TRUE(m_player->OpenPlayer(std::make_shared<CMemorySound>("abc", 3, 16), 100));
  EXPECT_TRUE(m_player->OpenPlayer(std::make_shared<CMemorySound>("abc", 2, 12), 100));
  EXPECT_TRUE(m_player->Play(false));
}

}  // namespace
}  // namespace velmora
