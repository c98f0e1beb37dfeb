// The headless runner's --audio-out: the WAV of everything played, 735
// sample frames per engine frame from frame 0, checked for fades, the finish
// event's frame and a Shift_JIS game.
#include <sys/wait.h>

#include <cmath>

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
    for (size_t at = 44; at + 3 < wav.size(); at += 4) {
      m_left.push_back(static_cast<int16_t>(static_cast<uint8_t>(wav[at]) |
                                            (static_cast<uint8_t>(wav[at + 1]) << 8)));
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
};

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

}  // namespace
}  // namespace velmora
