// --record in a real game: a headless session driven by an input file is
// recorded, and the recording played again gives the same pictures and
// variables. Every game runs in UTF-8 and in Shift_JIS.
#include <gtest/gtest.h>

#include <string>

#include "golden.h"
#include "program_fixture.h"

namespace velmora {
namespace {

class RecordProgramTest : public CProgramTest {
 protected:
  RecordProgramTest() : CProgramTest("record") {}
};

TEST_P(RecordProgramTest, ARecordingPlaysBackToTheSamePictures) {
  CSurface picture;
  ASSERT_FALSE(picture.Create(200, 20, kFormatAlpha, 0));
  picture.Fill(0xFF406080);
  ASSERT_FALSE(CPng::SaveFile(picture, (m_root / "game/bg.png").string(), 2));
  ASSERT_FALSE(picture.Create(20, 20, kFormatAlpha, 0));
  picture.Fill(0xFFE0C040);
  ASSERT_FALSE(CPng::SaveFile(picture, (m_root / "game/knob.png").string(), 2));
  WriteSystemIni(320, 240, "NO_SAVE=1");
  Write("main.iet",
        Script("[var name=f.vol data=50]\n"
               "[slider id=vol x=60 y=40 width=1 background_path=bg.png "
               "controller_path=knob.png var_min=0 var_max=100 var_name=f.vol]\n"
               "[ime type=field left=40 top=160 width=240 height=24 default=\"名\" "
               "varname=f.name]\n"
               "[var name=f.after data=1]\n"
               "*idle\n[stop]\n[jump label=\"idle\"]\n"));
  // A drag, a finger, typing with a composition, a wheel step and the
  // Return that ends the entry.
  Write("input.txt",
        "5 mousedown 160 50\n7 move 120 50\n9 move 121 51\n11 mouseup 121 51\n"
        "20 touch down 0 80 50\n22 touch move 0 250 50\n24 touch up 0 250 50\n"
        "30 text 太郎\n32 compose じろう\n34 compose\n35 text 次\n36 key BackSpace\n"
        "40 wheel up\n70 key Return\n");
  const auto run = [this](const std::string& input, const std::string& name,
                          const std::string& extra) {
    EXPECT_TRUE(RunProgram("--frames 80 --input " + input + " --dump-vars " +
                           (m_root / (name + ".txt")).string() + " --screenshot 15:" +
                           (m_root / (name + "-15.png")).string() + " --screenshot 33:" +
                           (m_root / (name + "-33.png")).string() + " --screenshot 79:" +
                           (m_root / (name + "-79.png")).string() + extra))
        << ReadText(m_root / "err.txt");
  };
  const std::string recording = (m_root / "recorded.txt").string();
  run((m_root / "game/input.txt").string(), "first", " --record " + recording);
  run(recording, "again", "");
  const std::string vars = ReadText(m_root / "first.txt");
  EXPECT_NE(vars.find("f.after=1"), std::string::npos) << vars;
  EXPECT_EQ(ReadText(m_root / "again.txt"), vars);
  // After the mouse's drag, after the finger's and typing, at the end.
  for (const char* frame : {"15", "33", "79"}) {
    SCOPED_TRACE(frame);
    EXPECT_EQ(ReadAll(m_root / (std::string("again-") + frame + ".png")),
              ReadAll(m_root / (std::string("first-") + frame + ".png")));
  }
  // The recording reads as the input format.
  const std::string recorded = ReadText(recording);
  EXPECT_NE(recorded.find("30 text 太郎\n"), std::string::npos) << recorded;
  EXPECT_NE(recorded.find("22 touch move 0 250 50\n"), std::string::npos) << recorded;
}

INSTANTIATE_TEST_SUITE_P(Charsets, RecordProgramTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
