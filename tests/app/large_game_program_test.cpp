// A game larger than the usual desktop (2560 x 1440) run by the program
// headless: it starts, its screenshots have the game's size, and scripted
// clicks are game coordinates, also at the far corner and after Alt+Enter.
// Every game is run in UTF-8 and in Shift_JIS.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "program_fixture.h"

namespace velmora {
namespace {

// Two buttons: one at the far corner (its name is two kanji whose second
// Shift_JIS byte is a backslash) and one near the origin, on a dark blue
// background; each click handler counts its runs.
constexpr const char* kGame =
    "[var name=f.far data=0][var name=f.near data=0]\n"
    "[lyc id=\"bg\" width=\"2560\" height=\"1440\" color=\"000080\"]\n"
    "[lyc id=\"表示\" width=\"80\" height=\"60\" color=\"ff0000\"]"
    "[lyprop id=\"表示\" left=\"2460\" top=\"1360\"]\n"
    "[lyc id=\"near\" width=\"40\" height=\"40\" color=\"00ff00\"]"
    "[lyprop id=\"near\" left=\"10\" top=\"10\"]\n"
    "[flip]\n"
    "[setonclick id=\"表示\" label=\"遠く\"][setonclick id=\"near\" label=\"near\"]\n"
    "*idle\n[stop]\n[jump label=\"idle\"]\n"
    "*遠く\n[var name=f.far data=\"$f.far + 1\"][jump label=\"idle\"]\n"
    "*near\n[var name=f.near data=\"$f.near + 1\"][jump label=\"idle\"]\n";

class LargeGameProgramTest : public CProgramTest {
 protected:
  LargeGameProgramTest() : CProgramTest("large") {}
};

TEST_P(LargeGameProgramTest, StartsWithTheGamesSizeAndTakesClicksInGameCoordinates) {
  WriteSystemIni(2560, 1440, "NO_SAVE=1");
  Write("main.iet", Script(kGame));
  // On the far button's corner pixels and one pixel beside it, near the
  // origin, and on the far button again in full screen.
  Write("input.txt",
        "10 click 2500 1400\n15 click 2459 1400\n20 click 2539 1419\n25 click 2540 1400\n"
        "30 click 20 20\n35 fullscreen\n40 click 2460 1360\n");
  const std::string shot = (m_root / "shot.png").string();
  ASSERT_TRUE(RunProgram("--log-level 2 --frames 50 --input " +
                         (m_root / "game/input.txt").string() + " --dump-vars " +
                         (m_root / "vars.txt").string() + " --screenshot 45:" + shot))
      << ReadText(m_root / "err.txt");
  const auto vars = ReadVariables(m_root / "vars.txt");
  EXPECT_EQ(vars.at("f.far"), "3");
  EXPECT_EQ(vars.at("f.near"), "1");

  const auto picture = ReadPng(shot);
  ASSERT_EQ(picture->GetWidth(), 2560);
  ASSERT_EQ(picture->GetHeight(), 1440);
  EXPECT_EQ(picture->GetPixel(0, 0) & 0xFFFFFF, 0x000080u);
  EXPECT_EQ(picture->GetPixel(10, 10) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(picture->GetPixel(2459, 1400) & 0xFFFFFF, 0x000080u);
  EXPECT_EQ(picture->GetPixel(2460, 1360) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(picture->GetPixel(2539, 1419) & 0xFFFFFF, 0xFF0000u);
  EXPECT_EQ(picture->GetPixel(2559, 1439) & 0xFFFFFF, 0x000080u);
}

INSTANTIATE_TEST_SUITE_P(Charsets, LargeGameProgramTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
