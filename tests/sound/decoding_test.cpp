// WAV and Ogg Vorbis decoding, the intro-and-loop pairs and the loader
// registry's search by name, extension and content.
#include <cstring>

#include "sound/sound_loaders.h"
#include "sound/vorbis.h"
#include "sound/wave.h"
#include "sound_fixture.h"
#include "storage/file.h"

namespace velmora {
namespace {

// Test fixture whose helpers turn every load failure into a null pointer: the file's Open,
// CWave::Open and LoadByName all report failure by returning true. LoadWave goes straight through
// CWave, while LoadByName goes through the default loader registry.
class DecodingTest : public SoundTest {
 protected:
  SoundPtr LoadWave(const std::string& name) {
    auto file = m_files->Create();
    if (file->Open(name)) return nullptr;
    auto wave = std::make_shared<CWave>(m_files);
    if (wave->Open(file)) return nullptr;
    return wave;
  }
  SoundPtr LoadByName(const std::string& name) {
    SoundPtr sound;
    auto loaders = CSoundLoaders::CreateDefault(m_files);
    if (loaders->LoadByName(sound, name)) return nullptr;
    return sound;
  }
  // Everything the sound delivers, read in pieces of `chunk` bytes.
  static std::string ReadAll(ISound& sound, int32_t chunk = 4096, int32_t limit = 1 << 24) {
    std::string out;
    std::vector<char> buffer(static_cast<size_t>(chunk));
    // The limit caps the output, so a sound whose Read never returns zero or less still ends. The
    // output may pass the limit by less than one chunk.
    while (static_cast<int32_t>(out.size()) < limit) {
      const int32_t n = sound.Read(buffer.data(), chunk);
      if (n <= 0) break;
      out.append(buffer.data(), static_cast<size_t>(n));
    }
    return out;
  }
};

TEST_F(DecodingTest, WaveFormatsDeliverTheirBytes) {
  struct Case {
    uint16_t channels;
    uint16_t bits;
    uint32_t rate;
  };
  for (const Case c :
       {Case{1, 8, 11025}, Case{2, 8, 22050}, Case{1, 16, 44100}, Case{2, 16, 48000},
        Case{2, 24, 44100}, Case{1, 24, 96000}, Case{2, 32, 22050}}) {
    SCOPED_TRACE(testing::Message() << c.channels << "ch " << c.bits << "bit " << c.rate);
    std::string data;
    // The data is 1000 frames of channels times bytes per sample, so 6000 bytes for 2 channels at
    // 24 bits. The i * 7 pattern makes neighbouring bytes differ, so a dropped or swapped byte
    // changes the result.
    for (int i = 0; i < 1000 * c.channels * (c.bits / 8); ++i)
      data.push_back(static_cast<char>(i * 7));
    CWaveFormat wave_format;
    wave_format.channels = c.channels;
    wave_format.bits = c.bits;
    wave_format.rate = c.rate;
    WriteFile("a.wav", MakeWave(wave_format, data));
    SoundPtr sound = LoadWave("a.wav");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->GetChannels(), c.channels);
    EXPECT_EQ(sound->GetBitsPerSample(), c.bits);
    EXPECT_EQ(sound->GetSampleRate(), static_cast<int32_t>(c.rate));
    EXPECT_EQ(sound->GetDataSize(), static_cast<int32_t>(data.size()));
    EXPECT_EQ(sound->GetLoopPartSize(), 0);
    // 333-byte reads split frames of 2, 3, 4, 6 and 8 bytes at odd places, so this checks that
    // partial frames are carried across reads. After Rewind, a second pass with 4096-byte reads
    // must give the same bytes.
    EXPECT_EQ(ReadAll(*sound, 333), data);
    sound->Rewind();
    EXPECT_EQ(ReadAll(*sound, 4096), data);
  }
}

TEST_F(DecodingTest, WaveSkipsChunksAroundFormatAndData) {
  CWaveFormat wave_format;
  // "xyz" has an odd length, so MakeWave adds a pad byte after it. The loader must step over that
  // pad to find "data".
  wave_format.extra = {{"LIST", "INFOISFT\x03\0\0\0abc"}, {"fact", "xyz"}};
  const std::string data = Constant16(10, 1, -1);
  WriteFile("list.wav", MakeWave(wave_format, data));
  SoundPtr sound = LoadWave("list.wav");
  ASSERT_TRUE(sound);
  EXPECT_EQ(ReadAll(*sound), data);
}

TEST_F(DecodingTest, WaveRefusesWhatItCannotPlay) {
  const std::string data = Constant16(10, 5, 5);
  struct Case {
    const char* what;
    CWaveFormat wave_format;
  };
  std::vector<Case> cases;
  // Each case starts from the default format (PCM, 2 channels, 44,100 Hz, 16 bits) and changes one
  // field, so the refusal comes from that field alone.
  auto add = [&](const char* what, auto change) {
    CWaveFormat wave_format;
    change(wave_format);
    cases.push_back({what, wave_format});
  };
  add("floating point", [](CWaveFormat& s) {
    s.format = 3;
    s.bits = 32;
  });
  add("compressed", [](CWaveFormat& s) { s.format = 2; });
  add("extensible", [](CWaveFormat& s) { s.format = 0xFFFE; });
  add("three channels", [](CWaveFormat& s) { s.channels = 3; });
  add("no channels", [](CWaveFormat& s) { s.channels = 0; });
  add("12 bits", [](CWaveFormat& s) { s.bits = 12; });
  add("64 bits", [](CWaveFormat& s) { s.bits = 64; });
  // The default byte rate is 44,100 * 4 = 176,400 and the block align is 4. These two cases put
  // mismatching values in the header while keeping the rest valid.
  add("byte rate", [](CWaveFormat& s) { s.byte_rate = 1000; });
  add("block align", [](CWaveFormat& s) { s.block_align = 3; });
  add("zero rate", [](CWaveFormat& s) { s.rate = 0; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFile("bad.wav", MakeWave(c.wave_format, data));
    EXPECT_FALSE(LoadWave("bad.wav"));
  }
}

TEST_F(DecodingTest, TruncatedWaveHeadersAreRefusedAndShortDataIsCut) {
  const std::string whole = MakeWave(CWaveFormat{}, Constant16(100, 7, 7));
  // Every cut inside the header (44 bytes) fails to load.
  for (size_t cut = 0; cut < 44; ++cut) {
    WriteFile("cut.wav", whole.substr(0, cut));
    EXPECT_FALSE(LoadWave("cut.wav")) << cut;
  }
  // A cut in the data plays the whole frames that are there.
  WriteFile("cut.wav", whole.substr(0, 44 + 4 * 10 + 3));
  SoundPtr sound = LoadWave("cut.wav");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->GetDataSize(), 40);
  EXPECT_EQ(ReadAll(*sound).size(), 40u);
  // A chunk before "data" that claims more than the file: no data chunk.
  CWaveFormat wave_format;
  wave_format.extra = {{"LIST", "abcd"}};
  std::string lying = MakeWave(wave_format, Constant16(4, 1, 1));
  // The LIST chunk's id sits at bytes 36 to 39 and its size at bytes 40 to 43. The size 4 becomes
  // 0x7F0000FF, far past the end of the file.
  lying[40] = '\xFF';  // the LIST size's low byte...
  lying[43] = '\x7F';  // ...and its high byte
  WriteFile("lying.wav", lying);
  EXPECT_FALSE(LoadWave("lying.wav"));
  // A data size far beyond the file is cut to the file.
  wave_format = CWaveFormat{};
  // The header claims nearly 4 GiB, but only 6 frames, 24 bytes, follow.
  wave_format.data_size_field = 0xFFFFFFF0u;
  WriteFile("huge.wav", MakeWave(wave_format, Constant16(6, 2, 2)));
  sound = LoadWave("huge.wav");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->GetDataSize(), 24);
}

TEST_F(DecodingTest, IntroContinuesIntoLoopPartAndRewindStaysThere) {
  const std::string intro = Constant16(300, 1, 1);
  const std::string loop = Constant16(200, 2, 2);
  // The intro is 300 frames, 1200 bytes, and the loop is 200 frames, 800 bytes. The first read
  // stays inside the intro; the second read takes the last 200 intro bytes and then all 800 loop
  // bytes.
  WriteFile("bgm_a.wav", MakeWave(CWaveFormat{}, intro));
  WriteFile("bgm_b.wav", MakeWave(CWaveFormat{}, loop));
  SoundPtr sound = LoadWave("bgm_a.wav");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->GetDataSize(), 1200);
  EXPECT_EQ(sound->GetLoopPartSize(), 800);
  // One read across the seam.
  std::string first(1000, '\0');
  ASSERT_EQ(sound->Read(first.data(), 1000), 1000);
  std::string second(1000, '\0');
  ASSERT_EQ(sound->Read(second.data(), 1000), 1000);
  EXPECT_EQ(first + second, intro + loop);
  // Past the loop part a read returns 0, and Rewind goes back to the start of the loop part, not
  // of the intro.
  EXPECT_EQ(sound->Read(first.data(), 1000), 0);
  sound->Rewind();
  EXPECT_EQ(ReadAll(*sound), loop);

  // Without its "_b" file the intro is a sound of its own.
  WriteFile("solo_a.wav", MakeWave(CWaveFormat{}, intro));
  sound = LoadWave("solo_a.wav");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->GetLoopPartSize(), 0);
  EXPECT_EQ(ReadAll(*sound), intro);
  // A "_b" file of another format is not joined on.
  CWaveFormat mono;
  mono.channels = 1;
  WriteFile("mixed_a.wav", MakeWave(CWaveFormat{}, intro));
  WriteFile("mixed_b.wav", MakeWave(mono, loop));
  sound = LoadWave("mixed_a.wav");
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->GetLoopPartSize(), 0);
}

// Only a name whose stem ends in "_a", followed by at most one extension, gets a partner name. The
// "_a" becomes "_b" and the case of the extension is kept; every other name gives an empty string.
TEST_F(DecodingTest, LoopPartNames) {
  EXPECT_EQ(LoopPartName("bgm_a.ogg", kEncodingUtf8), "bgm_b.ogg");
  EXPECT_EQ(LoopPartName("sound\\x_a.WAV", kEncodingUtf8), "sound\\x_b.WAV");
  EXPECT_EQ(LoopPartName("x_a", kEncodingUtf8), "x_b");
  EXPECT_EQ(LoopPartName("x_a.b.ogg", kEncodingUtf8), "");
  EXPECT_EQ(LoopPartName("bgm.ogg", kEncodingUtf8), "");
  EXPECT_EQ(LoopPartName("_a_b.ogg", kEncodingUtf8), "");
}

// A name without an extension finds its file whatever the case of the extension. A file is read by
// its content, so WAV bytes under an ".ogg" name still come back as a CWave.
TEST_F(DecodingTest, LoadByNameTriesTheNameThenEachExtension) {
  WriteFile("se1.wav", MakeWave(CWaveFormat{}, Constant16(10, 3, 3)));
  WriteFile("se2.WAV", MakeWave(CWaveFormat{}, Constant16(10, 3, 3)));
  EXPECT_TRUE(LoadByName("se1.wav"));
  EXPECT_TRUE(LoadByName("se1"));
  EXPECT_TRUE(LoadByName("se2"));
  EXPECT_FALSE(LoadByName("se3"));
  // A WAV named as Ogg loads by its content.
  WriteFile("named.ogg", MakeWave(CWaveFormat{}, Constant16(10, 3, 3)));
  SoundPtr sound = LoadByName("named.ogg");
  ASSERT_TRUE(sound);
  EXPECT_NE(dynamic_cast<CWave*>(sound.get()), nullptr);
  // Neither format.
  WriteFile("text.wav", "not a sound at all");
  EXPECT_FALSE(LoadByName("text.wav"));
}

}  // namespace
}  // namespace velmora
