// Fingers in real games: the program runs headless with scripted touch
// events; one finger is the left button, and two-finger taps, the long press
// and flicks reach the scenario's setonpush handlers. Every game is run in
// UTF-8 and in Shift_JIS.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "program_fixture.h"

namespace velmora {
namespace {

// A click wait a finger's tap ends, then a stop in which one handler
// per gesture key records the key (the labels hold two kanji; the second
// Shift_JIS byte of 表 is a backslash).
std::string Game() {
  std::string handlers;
  std::string labels;
  for (const char* key : {"139", "140", "143", "151", "152", "153", "154"}) {
    handlers += std::string("[setonpush key=") + key + " label=\"表示" + key + "\" call=1]";
    labels += std::string("*表示") + key + "\n[var name=f.keys data=\"$f.keys + 'キー" + key +
              " '\"]\n[return]\n";
  }
  // Auto mode allowed: the long press is on in click waits.
  return "[var name=f.keys data=\"\"][automode]\n" + handlers +
         "\n[@]\n"
         "[var name=f.tapped data=1]\n"
         "*idle\n"
         "[stop]\n"
         "[jump label=\"idle\"]\n" +
         labels;
}

class TouchProgramTest : public CProgramTest {
 protected:
  TouchProgramTest() : CProgramTest("touch") {}

  std::map<std::string, std::string> Run(const std::string& input) {
    WriteSystemIni(320, 240, "NO_SAVE=1");
    Write("main.iet", Script(Game()));
    Write("input.txt", input);
    const std::filesystem::path dump = m_root / "vars.txt";
    std::filesystem::remove(dump);
    EXPECT_TRUE(RunProgram("--log-level 2 --frames 200 --input " +
                           (m_root / "game/input.txt").string() + " --dump-vars " + dump.string()));
    m_log = ReadText(m_root / "err.txt");
    EXPECT_TRUE(std::filesystem::exists(dump)) << m_log;
    return ReadVariables(dump);
  }
};

TEST_P(TouchProgramTest, GesturesReachTheirHandlers) {
  struct Case {
    const char* what;
    const char* gestures;  // after the tap of frame 5
    const char* keys;      // the handlers' record, UTF-8
  } cases[] = {
      {"nothing", "", ""},
      {"two fingers", "30 touch down 1 10 10\n31 touch down 2 50 10\n35 touch up 1 10 10\n"
                      "35 touch up 2 50 10\n",
       "キー139 "},
      {"three fingers", "30 touch down 1 10 10\n30 touch down 2 50 10\n31 touch down 3 90 10\n"
                        "40 touch up 1 0 0\n40 touch up 2 0 0\n40 touch up 3 0 0\n",
       "キー140 "},
      {"flicks up, right, down, left",
       "30 touch down 1 100 100\n31 touch move 1 100 99\n32 touch move 1 100 40\n"
       "33 touch up 1 100 40\n"
       "40 touch down 1 100 100\n41 touch move 1 101 100\n42 touch move 1 160 100\n"
       "43 touch up 1 160 100\n"
       "50 touch down 1 100 100\n51 touch move 1 100 101\n52 touch move 1 100 160\n"
       "53 touch up 1 100 160\n"
       "60 touch down 1 100 100\n61 touch move 1 99 100\n62 touch move 1 40 100\n"
       "63 touch up 1 40 100\n",
       "キー151 キー152 キー153 キー154 "},
      {"a slow swipe is no flick",
       "30 touch down 1 100 100\n31 touch move 1 100 101\n60 touch move 1 160 101\n"
       "62 touch up 1 160 101\n",
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto vars =
        Run(std::string("5 touch down 0 160 120\n6 touch up 0 160 120\n") + c.gestures);
    EXPECT_EQ(vars.at("f.tapped"), "1") << m_log;
    EXPECT_EQ(vars.at("f.keys"), Script(c.keys)) << m_log;
  }
}

// The long press is on while a click wait could start auto mode: holding
// a finger still in the click wait for more than a second taps key 143, and
// lifting it then is no click.
TEST_P(TouchProgramTest, LongPressInAClickWaitIsNoClick) {
  const auto vars = Run("5 touch down 0 160 120\n6 touch move 0 165 125\n120 touch up 0 165 125\n");
  EXPECT_EQ(vars.count("f.tapped"), 0u) << m_log;
  EXPECT_EQ(vars.at("f.keys"), Script("キー143 ")) << m_log;
}

INSTANTIATE_TEST_SUITE_P(Charsets, TouchProgramTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
