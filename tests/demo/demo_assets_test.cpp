// The generated pictures and sounds of the demo: what the engine needs of
// them (formats, sizes, transparent edges, sounds our loaders take, loops
// without a click), and the same bytes on every run so that screenshots of
// the demo can be compared exactly.
#include <algorithm>
#include <cstdlib>

#include "demo_fixture.h"
#include "sound/sound_loaders.h"
#include "storage/file_factory.h"

namespace velmora::demo_test {
namespace {

struct SPictureCase {
  const char* name;
  int32_t width;
  int32_t height;
  int32_t format;
};

// Backgrounds cover the 800 x 600 game opaquely; the rule images must be one
// channel (a rule transition refuses anything else) at the game size (else
// they are tiled); what stands over other pictures has alpha.
constexpr SPictureCase kPictures[] = {
    {"title.png", 800, 600, kFormatOpaque},       {"bg_park.png", 800, 600, kFormatOpaque},
    {"bg_room.png", 800, 600, kFormatOpaque},     {"bg_night.png", 800, 600, kFormatOpaque},
    {"ending.png", 800, 600, kFormatOpaque},      {"rule_sweep.png", 800, 600, kFormatGrey},
    {"rule_circle.png", 800, 600, kFormatGrey},   {"chara_mina.png", 300, 520, kFormatAlpha},
    {"chara_ren.png", 300, 520, kFormatAlpha},    {"msgwin.png", 760, 170, kFormatAlpha},
    {"btn_start.png", 240, 56, kFormatAlpha},     {"btn_start_on.png", 240, 56, kFormatAlpha},
    {"btn_log.png", 240, 56, kFormatAlpha},       {"btn_log_on.png", 240, 56, kFormatAlpha},
    {"btn_quit.png", 240, 56, kFormatAlpha},      {"btn_quit_on.png", 240, 56, kFormatAlpha},
    {"btn_load.png", 240, 56, kFormatAlpha},      {"btn_back_on.png", 240, 56, kFormatAlpha},
    {"btn_slot1.png", 360, 56, kFormatAlpha},     {"btn_slot3_used_on.png", 360, 56, kFormatAlpha},
    {"menu_save.png", 440, 400, kFormatAlpha},    {"menu_load.png", 440, 400, kFormatAlpha},
    {"ind_auto.png", 100, 32, kFormatAlpha},      {"glyph_0.png", 24, 24, kFormatAlpha},
    {"glyph_7.png", 24, 24, kFormatAlpha},
};

uint32_t Alpha(const CSurface& surface, int32_t x, int32_t y) {
  return static_cast<uint32_t>(surface.GetPixel(x, y)) >> 24;
}

TEST(DemoAssets, PicturesHaveTheSizesAndFormatsTheGameUses) {
  for (const SPictureCase& c : kPictures) {
    SCOPED_TRACE(c.name);
    const auto picture = ReadPng(kGame / c.name);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetWidth(), c.width);
    EXPECT_EQ(picture->GetHeight(), c.height);
    EXPECT_EQ(picture->GetFormat(), c.format);
    if (c.format == kFormatAlpha) {
      // Corners are see-through: characters and windows stand over the
      // scene, and a button's corner must not take its click
      // (clickablethreshold 128).
      EXPECT_EQ(Alpha(*picture, 0, 0), 0u);
      EXPECT_EQ(Alpha(*picture, c.width - 1, c.height - 1), 0u);
    }
  }
  // The middle of a button hits.
  const auto button = ReadPng(kGame / "btn_start.png");
  ASSERT_NE(button, nullptr);
  EXPECT_GE(Alpha(*button, 120, 28), 128u);
}

TEST(DemoAssets, RuleImagesSpanTheWholeGreyScale) {
  // A rule transition sweeps from 0 to 255: a rule that misses either end
  // leaves part of the old picture standing until the very end.
  for (const char* name : {"rule_sweep.png", "rule_circle.png"}) {
    SCOPED_TRACE(name);
    const auto rule = ReadPng(kGame / name);
    ASSERT_NE(rule, nullptr);
    uint8_t low = 255, high = 0;
    for (int32_t y = 0; y < rule->GetHeight(); ++y) {
      const uint8_t* row = rule->GetRow(y);
      for (int32_t x = 0; x < rule->GetWidth(); ++x) {
        low = std::min(low, row[x]);
        high = std::max(high, row[x]);
      }
    }
    EXPECT_LE(low, 8);
    EXPECT_GE(high, 200);
  }
}

TEST(DemoAssets, SoundsLoadAndTheTunesLoopWithoutAClick) {
  auto loaders = CSoundLoaders::CreateDefault(std::make_shared<CFileFactory>());
  for (const char* name : {"bgm_day.wav", "bgm_night.wav", "se_click.wav", "se_chime.wav"}) {
    SCOPED_TRACE(name);
    SoundPtr sound;
    ASSERT_FALSE(loaders->LoadByName(sound, (kGame / name).string()));
    EXPECT_EQ(sound->GetChannels(), 1);
    EXPECT_EQ(sound->GetBitsPerSample(), 16);
    EXPECT_EQ(sound->GetSampleRate(), 22050);
    std::vector<int16_t> samples(static_cast<size_t>(sound->GetDataSize()) / 2);
    ASSERT_EQ(sound->Read(samples.data(), sound->GetDataSize()), sound->GetDataSize());
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    // Audible, and never clipped.
    EXPECT_GT(std::max<int>(*high, -*low), 3000);
    EXPECT_LT(*high, 32767);
    EXPECT_GT(*low, -32767);
    if (std::string(name).starts_with("bgm")) {
      // The music loops: its end must run smoothly into its start.
      EXPECT_LT(std::abs(samples.back() - samples.front()), 2500);
    }
  }
}

TEST(DemoAssets, TheGeneratorWritesTheSameBytesEveryRunAndReportsAFolderItCannotUse) {
  CScratch scratch("assets");
  ASSERT_EQ(RunCommand(std::string(VELMORA_DEMO_ASSETS) + " " + Quote(scratch.Path() / "out")), 0);
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(kGame)) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".png") && !name.ends_with(".wav")) continue;
    SCOPED_TRACE(name);
    ASSERT_TRUE(fs::exists(scratch.Path() / "out" / name));
    EXPECT_TRUE(ReadText(entry.path()) == ReadText(scratch.Path() / "out" / name));
    ++compared;
  }
  EXPECT_GT(compared, 0);
  // No temporary file is left behind.
  for (const auto& entry : fs::directory_iterator(scratch.Path() / "out")) {
    EXPECT_FALSE(entry.path().string().ends_with(".tmp")) << entry.path();
  }

  // A folder that cannot be made (a file stands in its way): a message and
  // status 1, nothing written.
  WriteText(scratch.Path() / "file", "x");
  const fs::path err = scratch.Path() / "err.txt";
  EXPECT_EQ(RunCommand(std::string(VELMORA_DEMO_ASSETS) + " " + Quote(scratch.Path() / "file/sub") +
                " 2>" + Quote(err)),
            1);
  EXPECT_NE(ReadText(err).find("cannot create"), std::string::npos) << ReadText(err);
  EXPECT_EQ(RunCommand(std::string(VELMORA_DEMO_ASSETS) + " 2>/dev/null"), 2);
}

}  // namespace
}  // namespace velmora::demo_test
