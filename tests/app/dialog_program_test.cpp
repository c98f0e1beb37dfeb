// The dialog tag in real games: the program runs headless, the scripted
// input types into the dialog's field, presses keys and clicks its buttons,
// and the variable dump tells the answer. Every game runs in UTF-8 and in
// Shift_JIS; the dialog looks the same in both.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "golden.h"
#include "program_fixture.h"

namespace velmora {
namespace {

// On the 320 x 240 screen the dialog's OK and Cancel buttons are centred at
// (100, 135) and (220, 135); Return and Escape count from frame 30 on.
constexpr const char* kFieldDialog =
    "[dialog title=\"名前の入力\" message=\"名無し\" textfield=f.name textfieldsize=4 "
    "varname=f.ok]\n";
constexpr const char* kMessageDialog =
    "[dialog title=\"確認\" message=\"続けますか？\nはい・いいえ\" varname=f.ok]\n";
constexpr const char* kOkOnly = "[dialog message=\"終わり\" textfield=f.name]\n";

class DialogProgramTest : public CProgramTest {
 protected:
  DialogProgramTest() : CProgramTest("dialog") {}

  std::map<std::string, std::string> Run(const std::string& dialog, const std::string& input,
                                         const std::string& screenshot = {}) {
    return RunScripted(dialog, input, 90, screenshot);
  }
};

TEST_P(DialogProgramTest, AnswersByKeyAndByMouse) {
  struct Case {
    const char* what;
    const char* dialog;
    const char* input;
    const char* ok;    // nullptr: not set
    const char* name;  // UTF-8; nullptr: not set
  } cases[] = {
      // BackSpace removes one whole character; the limit keeps four of them
      // (a two-byte Shift_JIS character counts as one).
      {"typed text and Return", kFieldDialog,
       "40 key BackSpace\n41 text 太郎です\n60 key Return\n", "1", "名無太郎"},
      {"Cancel by mouse keeps the text", kFieldDialog, "40 text ab\n60 click 220 135\n", "0",
       "名無しa"},
      {"Escape is Cancel", kFieldDialog, "60 key Escape\n", "0", "名無し"},
      {"an early Return is ignored", kFieldDialog, "5 key Return\n60 click 100 135\n", "1",
       "名無し"},
      {"spaces are typed", kFieldDialog, "40 key End\n41 text  a b\n60 key Return\n", "1",
       "名無し "},
      {"a composition is not typed", kFieldDialog,
       "40 compose たろう\n60 key Return\n", "1", "名無し"},
      {"message, OK by mouse", kMessageDialog, "60 click 100 145\n", "1", nullptr},
      {"message, Cancel by key", kMessageDialog, "60 key Escape\n", "0", nullptr},
      {"message, Tab and Space", kMessageDialog, "60 key Tab\n61 key space\n", "0", nullptr},
      // Without an answer variable Escape does nothing; OK alone is centred.
      {"OK only", kOkOnly, "40 key Escape\n50 click 100 135\n60 click 160 135\n", nullptr,
       "終わり"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto vars = Run(c.dialog, c.input);
    EXPECT_EQ(vars.count("f.after"), 1u) << m_log;
    if (c.ok) {
      EXPECT_EQ(vars.count("f.ok") ? vars.at("f.ok") : "(none)", c.ok) << m_log;
    } else {
      EXPECT_EQ(vars.count("f.ok"), 0u);
    }
    if (c.name) {
      EXPECT_EQ(vars.count("f.name") ? vars.at("f.name") : "(none)", Script(c.name)) << m_log;
    }
  }
}

// Until it is answered the script waits; input outside the dialog does
// nothing.
TEST_P(DialogProgramTest, TheScriptWaitsForTheAnswer) {
  const auto vars = Run(kFieldDialog, "40 click 10 10\n41 key a\n50 text x\n");
  EXPECT_EQ(vars.count("f.after"), 0u) << m_log;
  EXPECT_EQ(vars.count("f.ok"), 0u) << m_log;
}

// The window's close button answers Cancel with an empty text.
TEST_P(DialogProgramTest, TheCloseButtonCancels) {
  const auto vars = Run(kFieldDialog, "40 text ab\n50 close\n");
  EXPECT_EQ(vars.count("f.after"), 1u) << m_log;
  EXPECT_EQ(vars.at("f.ok"), "0");
  EXPECT_EQ(vars.at("f.name"), "");
}

// Typed Japanese text, a composition underlined at the caret, the caret
// after it, the focused field, OK and Cancel; the same in both charsets.
TEST_P(DialogProgramTest, LooksTheSameInBothCharsets) {
  const std::string shot = (m_root / "dialog.png").string();
  Run(kFieldDialog, "40 text 太郎\n41 key Left\n45 compose じろう\n", "60:" + shot);
  ExpectGolden(*ReadPng(shot), "dialog_field");
  const std::string message = (m_root / "message.png").string();
  Run(kMessageDialog, "", "60:" + message);
  ExpectGolden(*ReadPng(message), "dialog_message");
}

INSTANTIATE_TEST_SUITE_P(Charsets, DialogProgramTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
