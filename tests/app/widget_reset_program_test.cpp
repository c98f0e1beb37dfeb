// The reset tag takes the old game's sliders and text entries with it: a
// button's click handler restarts the game while an entry waits for its
// text and a slider is on screen. Afterwards typing and dragging change
// nothing and the new game's screen shows neither. Every game runs in UTF-8
// and in Shift_JIS.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "golden.h"
#include "program_fixture.h"

namespace velmora {
namespace {

// The first pass puts up a slider at (60, 40), the entry and a restart
// button at (270, 210); the second (after the reset) only waits.
std::string Game(const std::string& entry) {
  return "[var name=g.round data=\"$g.round + 1\"]\n"
         "[if estimate=\"$g.round == 1\"][jump label=\"first\"][/if]\n"
         "*idle\n[stop]\n[jump label=\"idle\"]\n"
         "*first\n"
         "[var name=f.vol data=50]\n"
         "[lyc id=\"restart\" width=\"40\" height=\"20\" color=\"ff0000\"]\n"
         "[lyprop id=\"restart\" left=\"270\" top=\"210\"]\n"
         "[flip]\n"
         "[setonclick id=\"restart\" label=\"restart\"]\n"
         "[slider id=vol x=60 y=40 width=1 background_path=bg.png controller_path=knob.png "
         "var_min=0 var_max=100 var_name=f.vol]\n" +
         entry +
         "[var name=f.after data=1]\n"
         "[jump label=\"idle\"]\n"
         "*restart\n[reset]\n";
}

class WidgetResetProgramTest : public CProgramTest {
 protected:
  WidgetResetProgramTest() : CProgramTest("reset") {}

  void SetUp() override {
    CProgramTest::SetUp();
    WritePicture("bg.png", 200, 20, 0xFF406080);
    WritePicture("knob.png", 20, 20, 0xFFE0C040);
  }
};

TEST_P(WidgetResetProgramTest, ResetRemovesSlidersAndEntries) {
  struct Case {
    const char* what;
    const char* entry;
  } cases[] = {
      {"a field over the screen",
       "[ime type=field left=40 top=100 width=240 height=24 default=\"名無し\" varname=f.name]\n"},
      {"an entry in the message layer",
       "[fontdefault size=\"20\" width=\"300\" height=\"60\" left=\"10\" top=\"130\" "
       "color=\"ffffff\"]\n"
       "[chgmsg id=\"msg\" layered=\"1\"]\n"
       "[ime default=\"名前：\" varname=f.name]\n"},
  };
  // Typed before the restart; after it: typing, BackSpace, Return and a
  // drag over the old slider.
  const std::string input =
      "10 text 太\n20 click 280 215\n30 text 郎\n32 key BackSpace\n34 key Return\n"
      "40 mousedown 160 50\n42 move 319 50\n44 move 300 50\n46 mouseup 300 50\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSystemIni(320, 240, "NO_SAVE=1");
    Write("main.iet", Script(Game(c.entry)));
    Write("input.txt", input);
    const std::filesystem::path dump = m_root / "vars.txt";
    const std::filesystem::path picture = m_root / "after.png";
    std::filesystem::remove(dump);
    std::filesystem::remove(picture);
    EXPECT_TRUE(RunProgram("--log-level 2 --frames 60 --input " +
                           (m_root / "game/input.txt").string() + " --dump-vars " +
                           dump.string() + " --screenshot 50:" + picture.string()));
    const std::string log = ReadText(m_root / "err.txt");
    auto vars = ReadVariables(dump);
    EXPECT_EQ(vars["g.round"], "2") << log;
    // The reset dropped the play variables; nothing wrote them again.
    EXPECT_EQ(vars.count("f.name"), 0u) << vars["f.name"] << "\n" << log;
    EXPECT_EQ(vars.count("f.vol"), 0u) << vars["f.vol"] << "\n" << log;
    EXPECT_EQ(vars.count("f.after"), 0u) << log;
    // The new game has drawn nothing: one colour all over.
    const auto shot = ReadPng(picture);
    ASSERT_GT(shot->GetWidth(), 0);
    const int64_t first = shot->GetPixel(0, 0);
    int32_t differing = 0;
    for (int32_t y = 0; y < shot->GetHeight(); ++y) {
      for (int32_t x = 0; x < shot->GetWidth(); ++x) {
        if (shot->GetPixel(x, y) != first) ++differing;
      }
    }
    EXPECT_EQ(differing, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Charsets, WidgetResetProgramTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
