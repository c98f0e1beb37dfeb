// The headless runner's --audio-out: the WAV of everything played, 735
// sample frames per engine frame from frame 0, checked for fades, the finish
// event's frame, a Shift_JIS game, small stream buffers, the resampler's
// images and aliases and the wider WAV sample widths.
#include <sys/wait.h>

#include <cmath>
#include <iostream>

#include "sound/sound_volume.h"
#include "sound_fixture.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class AudioOutTest : public SoundTest {
 protected:
  // Runs the game in the fixture's folder; the exit status.
  int Run(const std::string& arguments) {
    const std::string command = "env XDG_DATA_HOME='" + (m_dir / "home").string() + "' " +
                                VELMORA_BINARY_DIR "/src/velmora --headless '" + m_dir.string() +
                                "' " + arguments + " >'" + (m_dir / "out.txt").string() + "' 2>'" +
                                (m_dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  void WriteGame(const std::string& main, bool utf8 = true) {
    WriteFile("system.ini", std::string("[WINDOWS]\n") + (utf8 ? "CHARSET=UTF-8\n" : "") +
                                "BOOT=main.iet\nSAVEPATH=save\n");
    WriteFile("main.iet", main);
  }
  // Reads out.wav: checks its header, keeps its left samples.
  void ReadOutput() {
    const std::string wav = ReadFile(m_dir / "out.wav");
    ASSERT_GE(wav.size(), 44u);
    ASSERT_EQ(wav.substr(0, 4), "RIFF");
    ASSERT_EQ(wav.substr(8, 8), "WAVEfmt ");
    auto u32 = [&](size_t at) {
      return static_cast<uint32_t>(
          static_cast<uint8_t>(wav[at]) | (static_cast<uint8_t>(wav[at + 1]) << 8) |
          (static_cast<uint8_t>(wav[at + 2]) << 16) |
          (static_cast<uint32_t>(static_cast<uint8_t>(wav[at + 3])) << 24));
    };
    EXPECT_EQ(u32(20), 0x00020001u);  // PCM, two channels
    EXPECT_EQ(u32(24), 44100u);
    EXPECT_EQ(u32(28), 44100u * 4);
    EXPECT_EQ(u32(32), 0x00100004u);  // block 4, 16 bits
    ASSERT_EQ(u32(40), wav.size() - 44);
    m_left.clear();
    m_right.clear();
    for (size_t at = 44; at + 3 < wav.size(); at += 4) {
      m_left.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[at]) |
                                            (static_cast<uint8_t>(wav[at + 1]) << 8)));
      m_right.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[at + 2]) |
                                             (static_cast<uint8_t>(wav[at + 3]) << 8)));
    }
  }
  int32_t LeftAt(int frame) const { return m_left[static_cast<size_t>(frame) * 735 + 367]; }
  // The first engine frame whose samples reach `value`, or -1.
  int FirstFrameWith(int16_t value) const {
    for (size_t i = 0; i < m_left.size(); ++i) {
      if (m_left[i] == value) return static_cast<int>(i / 735);
    }
    return -1;
  }

  std::vector<int16_t> m_left;
  std::vector<int16_t> m_right;
};

// The level of the frequency `hz` in `samples` at 44,100 Hz, from `from` on
// for one second, through a Blackman-Harris window (its side lobes are
// 92 dB down, so a strong tone 2 kHz away does not leak into the bin).
double ToneLevel(const std::vector<int16_t>& samples, size_t from, double hz) {
  constexpr size_t kLength = 44100;
  double re = 0, im = 0;
  for (size_t n = 0; n < kLength; ++n) {
    const double x = 2 * M_PI * static_cast<double>(n) / (kLength - 1);
    const double window =
        0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    const double phase = 2 * M_PI * hz * static_cast<double>(n) / 44100.0;
    const double value = samples[from + n] * window;
    re += value * std::cos(phase);
    im -= value * std::sin(phase);
  }
  return std::hypot(re, im);
}

// The level a sine of `amplitude` at `hz` would have, played unchanged.
double SineLevel(double amplitude, double hz) {
  std::vector<int16_t> sine(44100);
  for (size_t n = 0; n < sine.size(); ++n) {
    sine[n] = static_cast<int16_t>(
        std::lrint(amplitude * std::sin(2 * M_PI * hz * static_cast<double>(n) / 44100.0)));
  }
  return ToneLevel(sine, 0, hz);
}

double Decibels(double level, double reference) { return 20 * std::log10(level / reference); }

int32_t Level(int32_t value, int32_t volume) {
  return static_cast<int32_t>(std::lrint(value * HundredthsToGain(VolumeToHundredths(volume))));
}

TEST_F(AudioOutTest, FadesAndTheFinishEventAreHeardAtTheirFrames) {
  WriteFile("bgm.wav", MakeWave(CWaveFormat{}, Constant16(44100 * 4, 10000, 10000)));
  WriteFile("se.wav", MakeWave(CWaveFormat{}, Constant16(1000, 200, 200)));
  WriteFile("mark.wav", MakeWave(CWaveFormat{}, Constant16(44100, 77, 77)));
  WriteGame(
      "[splay file=bgm time=1000 gain=500]"
      "[seplay id=a file=se buffer=100][setonsoundfinish id=a label=done][stop]\n"
      "*done\n[seplay id=m file=mark][stop]\n");
  ASSERT_EQ(Run("--frames 120 --audio-out '" + (m_dir / "out.wav").string() + "'"), 0)
      << ReadFile(m_dir / "err.txt");
  ReadOutput();
  ASSERT_EQ(m_left.size(), 120u * 735);
  // The music fades in from frame 0 (the fade layer at 0; its tween takes
  // its first step in frame 1), at gain 500; the effect is heard in frame 0
  // only (1000 sample frames).
  auto fade = [](int k) {
    const int32_t elapsed = k * 1000 / 60 - 1000 / 60;
    return k < 1 ? 0 : std::min(1000, elapsed);
  };
  auto music = [&](int k) {
    float volume = 1000.0f;
    volume *= static_cast<float>(fade(k)) / 1000.0f;
    volume *= 500.0f / 1000.0f;
    return Level(10000, static_cast<int32_t>(std::floor(volume + 0.5f)));
  };
  EXPECT_EQ(LeftAt(0), 200);
  for (const int k : {1, 2, 5, 31, 60, 61, 62, 119}) {
    EXPECT_EQ(LeftAt(k) - (k >= 6 && k < 66 ? 77 : 0), music(k)) << k;  // the marker lasts 1 s
  }
  EXPECT_EQ(LeftAt(62), Level(10000, 500) + 77);
  // The effect ends when the mixer has left its first 100 ms half: in frame
  // 6, whose handler starts the marker sound in the same frame.
  EXPECT_EQ(LeftAt(5), music(5));
  EXPECT_EQ(LeftAt(6), music(6) + 77);
}

TEST_F(AudioOutTest, ShiftJisGameFindsItsSoundAndWritesTheRun) {
  // "効果音" in Shift_JIS in the script; the file name on disk in UTF-8.
  WriteFile("効果音.wav", MakeWave(CWaveFormat{}, Constant16(44100, 321, 321)));
  WriteGame("[seplay id=se file=\"\x8C\xF8\x89\xCA\x89\xB9\" loop=1][stop]\n", false);
  ASSERT_EQ(Run("--frames 3 '--audio-out=" + (m_dir / "out.wav").string() + "'"), 0)
      << ReadFile(m_dir / "err.txt");
  ReadOutput();
  ASSERT_EQ(m_left.size(), 3u * 735);
  EXPECT_EQ(LeftAt(0), 321);
  EXPECT_EQ(LeftAt(2), 321);
}

TEST_F(AudioOutTest, OptionNeedsHeadlessAndAWritableFile) {
  WriteGame("[stop]\n");
  EXPECT_EQ(Run("--frames 2 --audio-out '" + (m_dir / "no" / "such" / "out.wav").string() + "'"),
            1);
  const std::string command = std::string(VELMORA_BINARY_DIR "/src/velmora --audio-out x.wav '") +
                              m_dir.string() + "' >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
}

TEST_F(AudioOutTest, SmallStreamBuffersPlayLikeTheDefaultOne) {
  // Three seconds of a ramp whose left sample counts up and whose right
  // sample is its negative: a lost, repeated or stale frame shows.
  constexpr int32_t kFrames = 3 * 44100;
  std::vector<int16_t> ramp;
  for (int32_t i = 0; i < kFrames; ++i) {
    const auto value = static_cast<int16_t>((i + 1) % 30000);
    ramp.push_back(value);
    ramp.push_back(static_cast<int16_t>(-value));
  }
  WriteFile("ramp.wav", MakeWave(CWaveFormat{}, Samples16(ramp)));
  std::vector<int16_t> reference;
  for (const int32_t buffer : {0, 10, 20, 50, 100}) {
    SCOPED_TRACE(buffer);
    WriteGame("[seplay id=r file=ramp buffer=" + std::to_string(buffer) + "][stop]\n");
    ASSERT_EQ(Run("--frames 240 --audio-out '" + (m_dir / "out.wav").string() + "'"), 0)
        << ReadFile(m_dir / "err.txt");
    ReadOutput();
    ASSERT_EQ(m_left.size(), 240u * 735);
    if (buffer == 0) {
      for (size_t i = 0; i < m_left.size(); ++i) {
        const int16_t left = i < kFrames ? ramp[2 * i] : 0;
        const int16_t right = i < kFrames ? ramp[2 * i + 1] : 0;
        ASSERT_EQ(m_left[i], left) << i;
        ASSERT_EQ(m_right[i], right) << i;
      }
      reference = m_left;
      continue;
    }
    size_t wrong = 0;
    for (size_t i = 0; i < m_left.size(); ++i) wrong += m_left[i] != reference[i];
    EXPECT_EQ(wrong, 0u);
  }
}

TEST_F(AudioOutTest, ResamplingLeavesNoAudibleImageOrAlias) {
  // A 10 kHz tone at 22,050 Hz images at 12.05 kHz on the 44,100 Hz mixer;
  // a 23 kHz tone at 48,000 Hz (above the mixer's band) aliases at
  // 21.1 kHz, beside a 1 kHz tone that must pass. Both must be at least
  // 90 dB below the tone that makes them.
  struct Case {
    const char* name;
    uint32_t rate;
    double tone;       // Hz, amplitude 16000
    double image;      // where its image or alias lands
    double pass;       // a tone of amplitude 8000 that must pass, or 0
  };
  const Case cases[] = {{"up", 22050, 10000, 12050, 0}, {"down", 48000, 23000, 21100, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<int16_t> samples;
    for (uint32_t i = 0; i < 2 * c.rate; ++i) {
      const double t = static_cast<double>(i) / c.rate;
      double value = 16000 * std::sin(2 * M_PI * c.tone * t);
      if (c.pass > 0) value += 8000 * std::sin(2 * M_PI * c.pass * t);
      const auto sample = static_cast<int16_t>(std::lrint(value));
      samples.push_back(sample);
      samples.push_back(sample);
    }
    CWaveFormat format;
    format.rate = c.rate;
    WriteFile("tone.wav", MakeWave(format, Samples16(samples)));
    WriteGame("[seplay id=t file=tone][stop]\n");
    ASSERT_EQ(Run("--frames 90 --audio-out '" + (m_dir / "out.wav").string() + "'"), 0)
        << ReadFile(m_dir / "err.txt");
    ReadOutput();
    ASSERT_GE(m_left.size(), 11025u + 44100u);
    const double reference = SineLevel(16000, c.tone);
    const double rejection = Decibels(ToneLevel(m_left, 11025, c.image), reference);
    std::cout << c.name << ": image or alias at " << c.image << " Hz is " << rejection
              << " dB against the tone\n";
    EXPECT_LT(rejection, -90.0);
    if (c.pass > 0) {
      EXPECT_NEAR(Decibels(ToneLevel(m_left, 11025, c.pass), SineLevel(8000, c.pass)), 0, 0.5);
    } else {
      EXPECT_NEAR(Decibels(ToneLevel(m_left, 11025, c.tone), reference), 0, 1.0);
    }
  }
}

TEST_F(AudioOutTest, WiderIntegerSamplesPlayOnTheSixteenBitScale) {
  // 24- and 32-bit integer samples keep their sign and their top 16 bits.
  struct Case {
    uint16_t bits;
    int64_t left;
    int64_t right;
    int16_t heard_left;
    int16_t heard_right;
  };
  const Case cases[] = {{24, 0x123456, -0x123456, 0x1234, -0x1234},
                        {24, 0x7FFFFF, -0x800000, 32767, -32768},
                        {32, 0x12345678, -0x12345678, 0x1234, -0x1234},
                        {32, 0x7FFFFFFF, -0x80000000LL, 32767, -32768}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.bits << " bits " << c.left);
    std::string data;
    for (int i = 0; i < 44100; ++i) {
      PutLE(data, static_cast<uint32_t>(c.left), c.bits / 8);
      PutLE(data, static_cast<uint32_t>(c.right), c.bits / 8);
    }
    CWaveFormat format;
    format.bits = c.bits;
    WriteFile("wide.wav", MakeWave(format, data));
    WriteGame("[seplay id=w file=wide][stop]\n");
    ASSERT_EQ(Run("--frames 3 --audio-out '" + (m_dir / "out.wav").string() + "'"), 0)
        << ReadFile(m_dir / "err.txt");
    ReadOutput();
    ASSERT_EQ(m_left.size(), 3u * 735);
    EXPECT_EQ(m_left[0], c.heard_left);
    EXPECT_EQ(m_right[1000], c.heard_right);
  }
}

}  // namespace
}  // namespace velmora
