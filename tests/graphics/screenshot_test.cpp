// takess and savess in a running engine: the grabbed frame written as PNG
// into the save folder at the game size or scaled, the file names, and the
// refusals.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "display_engine.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// Left half red, right half green, shown, then grabbed after a frame.
std::string Grab(const std::string& after) {
  return "[lyc id=\"a\" width=\"32\" height=\"48\" color=\"0xff0000\"]"
         "[lyc id=\"b\" width=\"32\" height=\"48\" color=\"0x00ff00\"][lyprop id=\"b\" left=\"32\"]"
         "[flip][wait time=\"20\"][takess]" +
         after + "[debugprint data=done][stop]";
}

class ScreenshotTest : public DisplayCharsetTest {};

TEST_P(ScreenshotTest, SavessWritesTheGrabbedFrameAtTheGameSizeOrScaled) {
  // "画面" as the file name, in the game's charset.
  const std::string name = m_utf8 ? "\xE7\x94\xBB\xE9\x9D\xA2" : "\x89\xE6\x96\xCA";
  StartDisplay(Grab("[savess file=\"" + name + "\"][savess file=\"half\" width=\"32\" height=\"24\"]"
                    "[savess file=\"pic.jpg\"][savess file=\"sub/deep\" width=\"1\" height=\"1\"]"));
  Frames(5);
  ASSERT_THAT(Printed(), ElementsAre("done"));
  const fs::path save = m_dir / "save";
  // The file name reaches the file system in UTF-8, with ".png" added.
  const auto full = ReadPng(save / "\xE7\x94\xBB\xE9\x9D\xA2.png");
  ASSERT_NE(full, nullptr);
  ASSERT_EQ(full->GetWidth(), kWidth);
  ASSERT_EQ(full->GetHeight(), kHeight);
  EXPECT_EQ(full->GetFormat(), kFormatOpaque);
  // The grabbed frame scaled onto itself: each column reads just short of
  // its pixel, so the colours change one column late.
  EXPECT_EQ(full->GetPixel(0, 0) & 0xFFFFFF, 0xFF0000);
  EXPECT_EQ(full->GetPixel(32, 10) & 0xFFFFFF, 0x00FE00);
  EXPECT_EQ(full->GetPixel(33, 10) & 0xFFFFFF, 0x00FF00);
  EXPECT_EQ(full->GetPixel(63, 47) & 0xFFFFFF, 0x00FF00);
  const auto half = ReadPng(save / "half.png");
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->GetWidth(), 32);
  EXPECT_EQ(half->GetHeight(), 24);
  EXPECT_EQ(half->GetPixel(5, 5) & 0xFFFFFF, 0xFF0000);
  EXPECT_EQ(half->GetPixel(25, 20) & 0xFFFFFF, 0x00FF00);
  // Any extension is kept, and the data is PNG all the same.
  EXPECT_NE(ReadPng(save / "pic.jpg"), nullptr);
  EXPECT_FALSE(fs::exists(save / "pic.jpg.png"));
  const auto deep = ReadPng(save / "sub" / "deep.png");
  ASSERT_NE(deep, nullptr);
  EXPECT_EQ(deep->GetWidth(), 1);
  // No temporary file is left beside them.
  for (const auto& entry : fs::recursive_directory_iterator(save)) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_P(ScreenshotTest, SavessRefusesBadSizesAMissingGrabAndNamesOutsideTheSaveFolder) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"[savess file=\"x\"]", "takessタグを実行せずにsavessタグが実行されました。"},
      {"[flip][takess][savess file=\"x\" width=\"0\"]", "不正なパラメータです。"},
      {"[flip][takess][savess file=\"x\" height=\"-3\"]", "不正なパラメータです。"},
      {"[flip][takess][savess file=\"x\" width=\"100000\" height=\"100000\"]", "不正なパラメータです。"},
      {"[flip][takess][savess file=\"../x\"]", "保存するファイル名「../x」が不正です。"},
      {"[flip][takess][savess file=\"/tmp/x\"]", "保存するファイル名「/tmp/x」が不正です。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.script);
    m_host->lines.clear();
    fs::remove_all(m_dir / "save");
    StartDisplay(std::string(c.script) + "[debugprint data=done][stop]");
    m_frame = 0;
    Frames(2);
    EXPECT_TRUE(Logged(c.message));
    EXPECT_THAT(Printed(), ElementsAre("done"));
    EXPECT_TRUE(fs::is_empty(m_dir / "save"));
  }
}

INSTANTIATE_TEST_SUITE_P(Charsets, ScreenshotTest, ::testing::Values(true, false),
                         [](const auto& test_info) { return test_info.param ? "Utf8" : "ShiftJis"; });

TEST_F(DisplayEngineTest, SavessIntoASaveFolderThatCannotBeMadeWritesNothingAndGoesOn) {
  StartDisplay(Grab("[savess file=\"x\"]"));
  // The save folder's place is taken by a plain file.
  fs::remove_all(m_dir / "save");
  WriteFile("save", "not a folder");
  Frames(5);
  EXPECT_THAT(Printed(), ElementsAre("done"));
  EXPECT_TRUE(fs::is_regular_file(m_dir / "save"));
}

TEST_F(DisplayEngineTest, TakessGrabsTheLastDrawnFrameNotTheEditPages) {
  StartDisplay(Grab("[lyc id=\"a\" width=\"32\" height=\"48\" color=\"0x0000ff\"][savess file=\"x\"]"));
  Frames(5);
  const auto shot = ReadPng(m_dir / "save" / "x.png");
  ASSERT_NE(shot, nullptr);
  EXPECT_EQ(shot->GetPixel(3, 3) & 0xFFFFFF, 0xFF0000);
}

// A layer shows a picture savess wrote by its path in the save folder; a new
// savess of that name must not leave the old picture in the image cache.
TEST_F(DisplayEngineTest, SavessDropsTheCachedPictureALayerLoadedFromTheSaveFolder) {
  m_cacheLimit = 1 << 20;
  const std::string thumb = (m_dir / "save" / "x.png").string();
  StartDisplay(Grab("[savess file=\"x\" width=\"2\" height=\"2\"]"
                    "[lyc id=\"t\" file=\"" + thumb + "\"][lydel id=\"t\"]"
                    "[lyc id=\"a\" width=\"32\" height=\"48\" color=\"0x0000ff\"]"
                    "[flip][wait time=\"20\"][takess][savess file=\"x\" width=\"2\" height=\"2\"]"
                    "[lyc id=\"t\" file=\"" + thumb + "\"][lyprop id=\"t\" left=\"40\"]"
                    "[flip][wait time=\"20\"][takess][savess file=\"y\"]"));
  Frames(10);
  ASSERT_THAT(Printed(), ElementsAre("done"));
  const auto shot = ReadPng(m_dir / "save" / "y.png");
  ASSERT_NE(shot, nullptr);
  // Blue as the second grab (the scale reads just short of 255), not red.
  EXPECT_EQ(shot->GetPixel(40, 0) & 0xFFFFFF, 0x0000FE);
}

}  // namespace
}  // namespace velmora
