// Ogg Vorbis through the file layer (loose files and packs, from the file
// or from memory), intro-and-loop pairs of Ogg files, and damaged streams.
// The Ogg files are made from WAV files by the Debian encoder (oggenc).
#include "sound/vorbis.h"

#include <cmath>

#include "sound/sound_loaders.h"
#include "sound/wave.h"
#include "sound_fixture.h"
#include "storage/file.h"
#include "storage/pack_writer.h"

namespace velmora {
namespace {

// A 440 Hz stereo sine (the right side at half the level).
std::string Sine(int32_t frames, int32_t rate = 44100) {
  std::vector<int16_t> samples;
  for (int32_t i = 0; i < frames; ++i) {
    const double v = 12000 * std::sin(2 * M_PI * 440 * i / rate);
    samples.push_back(static_cast<int16_t>(std::lround(v)));
    samples.push_back(static_cast<int16_t>(std::lround(v / 2)));
  }
  return Samples16(samples);
}

std::vector<int16_t> ToSamples(const std::string& bytes) {
  std::vector<int16_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    out[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                  (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return out;
}

class VorbisTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
#ifndef VELMORA_OGGENC
    GTEST_SKIP() << "oggenc (vorbis-tools) is not installed";
#endif
  }
  // Writes `pcm` as name.wav and encodes it to `ogg`.
  void MakeOgg(const std::string& ogg, const std::string& pcm, int32_t channels = 2) {
    CWaveFormat wave_format;
    wave_format.channels = static_cast<uint16_t>(channels);
    WriteFile("source.wav", MakeWave(wave_format, pcm));
    ASSERT_TRUE(EncodeOgg("source.wav", ogg));
    std::filesystem::remove(m_dir / "source.wav");
  }
  SoundPtr Load(const std::string& name) {
    SoundPtr sound;
    if (CSoundLoaders::CreateDefault(m_files)->LoadByName(sound, name)) return nullptr;
    return sound;
  }
  static std::string ReadAll(ISound& sound, int32_t chunk = 4096) {
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(chunk));
    for (int guard = 0; guard < 100000; ++guard) {
      const int32_t n = sound.Read(buffer.data(), chunk);
      if (n <= 0) break;
      out.append(buffer.data(), static_cast<size_t>(n));
    }
    return out;
  }
  // The largest difference between two sample runs of the same length.
  static int32_t MaxError(const std::string& a, const std::string& b) {
    const auto x = ToSamples(a);
    const auto y = ToSamples(b);
    int32_t worst = 0;
    for (size_t i = 0; i < std::min(x.size(), y.size()); ++i) {
      worst = std::max(worst, std::abs(x[i] - y[i]));
    }
    return worst;
  }
};

TEST_F(VorbisTest, DecodesWhatWasEncoded) {
  const std::string pcm = Sine(22050);
  MakeOgg("tone.ogg", pcm);
  SoundPtr sound = Load("tone.ogg");
  ASSERT_TRUE(sound);
  ASSERT_NE(dynamic_cast<CVorbis*>(sound.get()), nullptr);
  EXPECT_EQ(sound->GetChannels(), 2);
  EXPECT_EQ(sound->GetSampleRate(), 44100);
  EXPECT_EQ(sound->GetBitsPerSample(), 16);
  EXPECT_EQ(sound->GetDataSize(), static_cast<int32_t>(pcm.size()));
  const std::string decoded = ReadAll(*sound, 1000);
  ASSERT_EQ(decoded.size(), pcm.size());
  EXPECT_LT(MaxError(decoded, pcm), 600);
  // Rewinding starts the same stream again.
  sound->Rewind();
  EXPECT_EQ(ReadAll(*sound, 4096), decoded);
  // From memory it decodes the same.
  sound->LoadToMemory();
  EXPECT_EQ(ReadAll(*sound, 777), decoded);
}

TEST_F(VorbisTest, ReadsFromAPack) {
  MakeOgg("tone.ogg", Sine(8000));
  const std::string ogg = ReadFile(m_dir / "tone.ogg");
  std::filesystem::remove(m_dir / "tone.ogg");
  CPackWriter writer(9);
  writer.Add("bgm\\tone.ogg", std::vector<uint8_t>(ogg.begin(), ogg.end()));
  std::string error;
  ASSERT_FALSE(writer.WriteFile((m_dir / "root.pfs").string(), error)) << error;
  SetRootPackPath("root.pfs");
  SoundPtr sound = Load("bgm\\tone");
  ASSERT_TRUE(sound);
  EXPECT_EQ(ReadAll(*sound).size(), 32000u);
}

TEST_F(VorbisTest, OggComesBeforeWaveAndContentBeatsTheName) {
  MakeOgg("voice01.ogg", Sine(1000), 1);
  WriteFile("voice01.wav", MakeWave(CWaveFormat{}, Constant16(10, 1, 1)));
  SoundPtr sound = Load("voice01");
  ASSERT_TRUE(sound);
  EXPECT_NE(dynamic_cast<CVorbis*>(sound.get()), nullptr);
  EXPECT_EQ(sound->GetChannels(), 1);
  // Ogg data in a file named .wav: the WAV loader refuses, the content
  // trial finds the Ogg loader.
  std::filesystem::rename(m_dir / "voice01.ogg", m_dir / "x.wav");
  sound = Load("x.wav");
  ASSERT_TRUE(sound);
  EXPECT_NE(dynamic_cast<CVorbis*>(sound.get()), nullptr);
}

TEST_F(VorbisTest, IntroAndLoopFilesPlayInTurn) {
  MakeOgg("bgm_a.ogg", Sine(6000));
  MakeOgg("bgm_b.ogg", Constant16(4000, 3000, -3000));
  SoundPtr sound = Load("bgm_a.ogg");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->GetDataSize(), 24000);
  EXPECT_EQ(sound->GetLoopPartSize(), 16000);
  const std::string all = ReadAll(*sound, 5000);
  ASSERT_EQ(all.size(), 40000u);
  EXPECT_LT(MaxError(all.substr(24000 + 4000, 8000), Constant16(2000, 3000, -3000)), 300);
  sound->Rewind();
  EXPECT_EQ(ReadAll(*sound), all.substr(24000));
}

TEST_F(VorbisTest, DamagedStreamsFailToLoadOrEndEarly) {
  MakeOgg("whole.ogg", Sine(44100));
  const std::string ogg = ReadFile(m_dir / "whole.ogg");
  // Cut anywhere: either it does not load or it delivers less and ends.
  for (const double part : {0.0, 0.05, 0.3, 0.5, 0.9, 0.99}) {
    SCOPED_TRACE(part);
    WriteFile("cut.ogg", ogg.substr(0, static_cast<size_t>(ogg.size() * part)));
    if (SoundPtr sound = Load("cut.ogg")) {
      EXPECT_LE(ReadAll(*sound).size(), 44100u * 4);
    }
  }
  // Bytes overwritten in the middle: decoding goes on or stops, but ends.
  std::string broken = ogg;
  for (size_t i = broken.size() / 3; i < broken.size() / 3 + 2000 && i < broken.size(); ++i) {
    broken[i] = static_cast<char>(i * 31);
  }
  WriteFile("broken.ogg", broken);
  if (SoundPtr sound = Load("broken.ogg")) {
    EXPECT_LE(ReadAll(*sound).size(), 44100u * 4 + 8192);
  }
  // The file goes bad while it plays: the sound ends where it broke.
  MakeOgg("late.ogg", Sine(441000));
  SoundPtr sound = Load("late.ogg");
  ASSERT_TRUE(sound);
  std::string first(40000, '\0');
  ASSERT_EQ(sound->Read(first.data(), 40000), 40000);
  const std::string late = ReadFile(m_dir / "late.ogg");
  WriteFile("late.ogg", late.substr(0, late.size() / 4) + std::string(1000, 'x'));
  const std::string rest = ReadAll(*sound);
  EXPECT_LT(rest.size(), 441000u * 4 / 2);
  EXPECT_EQ(sound->Read(first.data(), 4000), 0);
}

}  // namespace
}  // namespace velmora
