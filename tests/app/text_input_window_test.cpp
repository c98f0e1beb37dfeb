// Text input (the desktop's input method) is on exactly while an entry or
// a dialog has the focus: a headless run inside the test program, whose
// window keeps every switch with its frame and the last caret area. Every
// game runs in UTF-8 and in Shift_JIS.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "in_process_game.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/headless_window.h"
#include "program_fixture.h"

namespace velmora {

// Failures show a switch as "frame on|off".
void PrintTo(const CHeadlessWindow::CTextInputSwitch& change, std::ostream* out) {
  *out << change.frame << (change.on ? " on" : " off");
}

namespace {

using CSwitch = CHeadlessWindow::CTextInputSwitch;

class TextInputWindowTest : public CProgramTest {
 protected:
  TextInputWindowTest() : CProgramTest("textinput") {}

  // Runs main.iet headless for `frames` frames with the scripted `input`;
  // the window is checked by `check` while the run's objects still live.
  void Run(const std::string& main, const std::string& input, int64_t frames,
           const std::function<void(const CHeadlessWindow&)>& check) {
    WriteSystemIni(320, 240, "NO_SAVE=1");
    Write("main.iet", Script(main));
    CEngineRunOptions run;
    run.headless = true;
    run.frames = frames;
    ASSERT_FALSE(run.input.Parse(input, "input.txt")) << run.input.GetError();
    std::ostringstream messages;
    CHeadlessPlatform headless(messages, CHeadlessPlatform::kDefaultScreenWidth,
                               CHeadlessPlatform::kDefaultScreenHeight, true);
    CWatchedPlatform platform(headless);
    CInProcessGame game;
    EXPECT_EQ(game.Run(platform, std::move(run), {(m_root / "game").string()}), 0)
        << game.GetLog();
    const auto* window = dynamic_cast<const CHeadlessWindow*>(platform.GetWindow());
    ASSERT_NE(window, nullptr) << game.GetLog();
    check(*window);
  }
};

// A field, a pause, a dialog with a field, then nothing to type into.
constexpr const char* kGame =
    "[ime type=field left=40 top=100 width=240 height=24 default=\"名無し\" varname=f.name]\n"
    "[wait time=300]\n"
    "[dialog title=\"名前\" message=\"名無し\" textfield=f.answer]\n"
    "[var name=f.after data=1]\n"
    "*idle\n[stop]\n[jump label=\"idle\"]\n";

TEST_P(TextInputWindowTest, TextInputFollowsTheFocus) {
  // Return ends the field at 70; the dialog opens after the 300 ms pause
  // (frame 89) and Return answers it at 130.
  Run(kGame, "30 text 太郎\n70 key Return\n130 key Return\n", 160,
      [](const CHeadlessWindow& window) {
        EXPECT_EQ(window.GetTextInputSwitches(),
                  (std::vector<CSwitch>{{0, true}, {70, false}, {89, true}, {130, false}}));
        EXPECT_EQ(window.GetTextInputStarts(), 2);
        EXPECT_FALSE(window.IsTextInputOn());
      });
}

TEST_P(TextInputWindowTest, TheCaretAreaFollowsTheTyping) {
  // The window is the game's size: the area is in game pixels, inside the
  // field and moved on by the typed text.
  std::array<int32_t, 4> before{};
  std::array<int32_t, 4> after{};
  Run(kGame, "", 20, [&before](const CHeadlessWindow& window) {
    EXPECT_TRUE(window.IsTextInputOn());
    before = window.GetTextInputArea();
  });
  Run(kGame, "30 text 太郎\n", 40, [&after](const CHeadlessWindow& window) {
    EXPECT_TRUE(window.IsTextInputOn());
    after = window.GetTextInputArea();
  });
  for (const auto& area : {before, after}) {
    EXPECT_GE(area[0], 40);
    EXPECT_LT(area[0] + area[2], 40 + 240 + 1);
    EXPECT_GE(area[1], 100);
    EXPECT_LE(area[1] + area[3], 100 + 24);
    EXPECT_GT(area[2], 0);
    EXPECT_GT(area[3], 0);
  }
  EXPECT_GT(after[0], before[0]);
  EXPECT_EQ(after[1], before[1]);
}

INSTANTIATE_TEST_SUITE_P(Charsets, TextInputWindowTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
