// The window's buttons in real games: the program runs headless with scripted
// close, maximise, minimise and Alt+Enter events; the scenario's handlers
// (setonwindowbutton) take them first and what no handler takes is done to
// the window, which the var tag's fullscreen and minimize queries read back.
// Every game is run in UTF-8 and in Shift_JIS.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "program_fixture.h"

namespace velmora {
namespace {

// The game: SETUP registers handlers, the click wait is where the window
// events arrive (frame 5), a click at frame 30 ends it for the events no
// handler took, and a timed wait puts the queries a few frames after the
// handler. The handler's label is two kanji whose second Shift_JIS byte is a
// backslash.
constexpr const char* kGame =
    "[var name=f.handled data=0]\n"
    "SETUP\n"
    "[@]\n"
    "[wait time=100]\n"
    "AFTER\n"
    "[var name=f.fs system=fullscreen][var name=f.min system=minimize][var name=f.after data=1]\n"
    "*idle\n"
    "[stop]\n"
    "[jump label=\"idle\"]\n"
    "*表示\n"
    "[var name=f.handled data=\"$f.handled + 1\"]"
    "[var name=f.id data=\"$'ボタン' + s.status.windowbutton\"]\n"
    "[return]\n";

class WindowButtonsProgramTest : public CProgramTest {
 protected:
  WindowButtonsProgramTest() : CProgramTest("winbuttons") {}

  // Runs the game with SETUP and AFTER filled in for 60 frames with the
  // scripted input and `options`; answers the variables the run left.
  std::map<std::string, std::string> Run(const std::string& setup, const std::string& after,
                                         const std::string& input,
                                         const std::string& options = {}) {
    std::string main = kGame;
    main.replace(main.find("SETUP"), 5, setup);
    main.replace(main.find("AFTER"), 5, after);
    WriteSystemIni(320, 240, "NO_SAVE=1");
    Write("main.iet", Script(main));
    Write("input.txt", input);
    const std::filesystem::path dump = m_root / "vars.txt";
    std::filesystem::remove(dump);
    EXPECT_TRUE(RunProgram("--log-level 2 --frames 60 --input " +
                           (m_root / "game/input.txt").string() + " --dump-vars " + dump.string() +
                           " " + options));
    m_log = ReadText(m_root / "err.txt");
    EXPECT_TRUE(std::filesystem::exists(dump)) << m_log;
    return ReadVariables(dump);
  }
};

constexpr const char* kOn0 = "[setonwindowbutton button=0 label=\"表示\" call=1]";
constexpr const char* kOn1 = "[setonwindowbutton button=1 label=\"表示\" call=1]";
constexpr const char* kOn2 = "[setonwindowbutton button=2 label=\"表示\" call=1]";
constexpr const char* kOnAny = "[setonwindowbutton label=\"表示\" call=1]";

TEST_P(WindowButtonsProgramTest, HandlersTakeButtonsAndTheWindowDoesTheRest) {
  struct Case {
    const char* what;
    std::string setup;
    const char* after;
    const char* input;
    // The handler's runs and the button it saw last (empty: never ran).
    int handled;
    const char* id;
    // False when the run ended at the close: nothing after it happened.
    bool continued;
    int fullscreen;
    int minimized;
  } cases[] = {
      {"close taken by its handler", kOn0, "", "5 close\n", 1, "0", true, 0, 0},
      {"close taken by the default handler", kOnAny, "", "5 close\n", 1, "0", true, 0, 0},
      {"close without a handler", "", "", "5 close\n", 0, "", false, 0, 0},
      {"close with a handler of another button only", kOn1, "", "5 close\n", 0, "", false, 0, 0},
      {"close with the default handler deleted", std::string(kOnAny) + "[delonwindowbutton]", "",
       "5 close\n", 0, "", false, 0, 0},
      {"Alt+Enter taken by its handler", kOn1, "", "5 fullscreen\n", 1, "1", true, 0, 0},
      {"Alt+Enter without a handler", "", "", "5 fullscreen\n", 0, "", true, 1, 0},
      {"Alt+Enter twice", "", "", "5 fullscreen\n10 fullscreen\n", 0, "", true, 0, 0},
      {"Alt+Enter with its handler deleted", std::string(kOn1) + "[delonwindowbutton button=1]", "",
       "5 fullscreen\n", 0, "", true, 1, 0},
      {"maximise taken by its handler", kOn1, "", "5 maximise\n", 1, "1", true, 0, 0},
      {"maximise without a handler", "", "", "5 maximise\n", 0, "", true, 1, 0},
      {"maximise with maximised windows allowed", "[var name=s.enablemaximizedwindow data=1]", "",
       "5 maximize\n", 0, "", true, 0, 0},
      {"minimise taken by its handler", kOn2, "", "5 minimise\n", 1, "2", true, 0, 0},
      {"minimise taken by the default handler", kOnAny, "", "5 minimize\n", 1, "2", true, 0, 0},
      {"minimise without a handler", "", "", "5 minimise\n", 0, "", true, 0, 1},
      {"full screen asked for while minimised", "", "[exec command=fullscreen]", "5 minimise\n", 0,
       "", true, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto vars = Run(c.setup, c.after, std::string(c.input) + "30 click\n");
    EXPECT_EQ(vars.at("f.handled"), std::to_string(c.handled)) << m_log;
    if (*c.id != '\0') {
      EXPECT_EQ(vars.at("f.id"), Script(std::string("ボタン") + c.id));
    } else {
      EXPECT_EQ(vars.count("f.id"), 0u);
    }
    if (!c.continued) {
      EXPECT_EQ(vars.count("f.after"), 0u) << m_log;
      continue;
    }
    EXPECT_EQ(vars.at("f.after"), "1") << m_log;
    EXPECT_EQ(vars.at("f.fs"), std::to_string(c.fullscreen));
    EXPECT_EQ(vars.at("f.min"), std::to_string(c.minimized));
  }
}

// A close no handler takes ends the run as the game's end does: the
// variables are written, and a screenshot of a frame the run did not reach
// shows the last picture, not what the scenario would have drawn later.
TEST_P(WindowButtonsProgramTest, CloseEndsTheRunWithTheLastPicture) {
  const std::string before = (m_root / "before.png").string();
  const std::string later = (m_root / "later.png").string();
  const auto vars =
      Run("[lyc id=\"bg\" width=\"320\" height=\"240\" color=\"ff0000\"][flip]",
          "[lyc id=\"bg\" width=\"320\" height=\"240\" color=\"00ff00\"][flip]",
          "5 close\n30 click\n", "--screenshot 4:" + before + " --screenshot 50:" + later);
  EXPECT_EQ(vars.count("f.after"), 0u) << m_log;
  EXPECT_EQ(vars.at("f.handled"), "0");
  const auto picture = ReadPng(later);
  ASSERT_EQ(picture->GetWidth(), 320);
  ASSERT_EQ(picture->GetHeight(), 240);
  EXPECT_EQ(picture->GetPixel(0, 0) & 0xFFFFFF, 0xFF0000);
  EXPECT_EQ(picture->GetPixel(319, 239) & 0xFFFFFF, 0xFF0000);
  EXPECT_TRUE(ReadAll(later) == ReadAll(before)) << "the picture after frame 4 changed";
}

INSTANTIATE_TEST_SUITE_P(Charsets, WindowButtonsProgramTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
