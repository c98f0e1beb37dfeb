// The dialog widget on its own: its size and place on the game screen, and
// how keys, typed text and the left button answer it (without fonts, so
// the picture is left to the program tests' goldens).
#include "widgets/dialog.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "input/key_codes.h"

namespace velmora {

inline void PrintTo(const CWidgetRect& rect, std::ostream* out) {
  *out << "(" << rect.x << ", " << rect.y << ") " << rect.width << " x " << rect.height;
}

namespace {

constexpr uint32_t kOpened = 1000;
constexpr uint32_t kLater = kOpened + IDialogService::kAnswerGuard;

struct CAnswer {
  int32_t result;
  std::string text;
};

class DialogWidgetTest : public ::testing::Test {
 protected:
  void Open(int32_t width, int32_t height, const IDialogService::COpen& request) {
    m_dialog = std::make_unique<CDialog>(nullptr, width, height,
                                         [this](SurfacePtr picture, int32_t, int32_t) {
                                           m_shown = picture != nullptr;
                                         });
    ASSERT_FALSE(m_dialog->Open(request, kOpened, [this](int32_t result, const std::string& text) {
      m_answers.push_back({result, text});
    }));
  }
  void Open(bool cancel, bool field, const std::string& message = "") {
    Open(640, 480, {"title", message, cancel, field});
  }
  // A left click at the centre of a button.
  void Click(int32_t which, uint32_t now) {
    const CWidgetRect button = m_dialog->GetButton(which);
    const float x = static_cast<float>(button.x + button.width / 2);
    const float y = static_cast<float>(button.y + button.height / 2);
    m_dialog->OnButton(x, y, true, now);
    m_dialog->OnButton(x, y, false, now);
  }

  std::unique_ptr<CDialog> m_dialog;
  std::vector<CAnswer> m_answers;
  bool m_shown = false;
};

TEST_F(DialogWidgetTest, SizeFollowsTheLinesAndTheScreen) {
  struct Case {
    const char* what;
    int32_t screen_width, screen_height;
    const char* message;
    bool field;
    CWidgetRect client, box;
  } cases[] = {
      // 20 per line plus 60; short lines keep the least width, 240.
      {"three lines", 640, 480, "a\nb\nc", false, {200, 180, 240, 120}, {199, 155, 242, 146}},
      {"empty message", 640, 480, "", false, {200, 200, 240, 80}, {199, 175, 242, 106}},
      {"empty lines count", 640, 480, "\n\n", false, {200, 180, 240, 120}, {199, 155, 242, 146}},
      {"field", 640, 480, "name", true, {200, 200, 240, 80}, {199, 175, 242, 106}},
      // A box larger than the game screen is cut down to the screen.
      {"small screen", 200, 100, "a\nb\nc", false, {1, 25, 198, 74}, {0, 0, 200, 100}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Open(c.screen_width, c.screen_height, {"", c.message, false, c.field});
    EXPECT_EQ(m_dialog->GetClient(), c.client);
    EXPECT_EQ(m_dialog->GetBox(), c.box);
  }
}

TEST_F(DialogWidgetTest, ButtonsSitBelowTheMessage) {
  Open(true, false);
  // Client (200, 200) 240 x 80: OK and Cancel share the width.
  const CWidgetRect ok = m_dialog->GetButton(0);
  const CWidgetRect cancel = m_dialog->GetButton(1);
  EXPECT_EQ(ok.x, 210);
  EXPECT_EQ(cancel.x, 330);
  EXPECT_EQ(ok.y, 240);
  Open(false, false);
  EXPECT_EQ(m_dialog->GetButton(0).x, 270);
  EXPECT_EQ(m_dialog->GetButton(1).width, 0);
}

TEST_F(DialogWidgetTest, KeysAndButtonsAnswer) {
  struct Case {
    const char* what;
    bool cancel;
    std::vector<int32_t> keys;  // pressed after the guard; -1/-2 click OK/Cancel
    std::optional<int32_t> result;
  } cases[] = {
      {"Return is OK", true, {kKeyEnter}, 1},
      {"Escape is Cancel", true, {kKeyEscape}, 0},
      {"Escape without Cancel does nothing", false, {kKeyEscape}, std::nullopt},
      {"click OK", true, {-1}, 1},
      {"click Cancel", true, {-2}, 0},
      {"Tab to Cancel and Space", true, {kKeyTab, kKeySpace}, 0},
      {"Space on OK", true, {kKeySpace}, 1},
      {"Tab round to OK", true, {kKeyTab, kKeyTab, kKeySpace}, 1},
      {"letters do nothing", true, {kKeyA}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    m_answers.clear();
    Open(c.cancel, false, "message");
    for (int32_t key : c.keys) {
      if (key < 0) {
        Click(-key - 1, kLater);
      } else {
        m_dialog->OnKey(key, kLater);
      }
    }
    if (!c.result) {
      EXPECT_TRUE(m_answers.empty());
      EXPECT_TRUE(m_dialog->IsOpen());
      continue;
    }
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_EQ(m_answers[0].result, *c.result);
    // Without a field the answer carries the message.
    EXPECT_EQ(m_answers[0].text, "message");
    EXPECT_FALSE(m_dialog->IsOpen());
    EXPECT_FALSE(m_shown);
  }
}

// Enter, Escape and the buttons are ignored until the guard has passed.
TEST_F(DialogWidgetTest, AnswersWithinTheGuardAreIgnored) {
  Open(true, false);
  m_dialog->OnKey(kKeyEnter, kOpened + 100);
  m_dialog->OnKey(kKeyEscape, kLater - 1);
  Click(0, kOpened + 499);
  EXPECT_TRUE(m_answers.empty());
  EXPECT_TRUE(m_shown);
  m_dialog->OnKey(kKeyEnter, kOpened + 600);
  ASSERT_EQ(m_answers.size(), 1u);
  EXPECT_EQ(m_answers[0].result, 1);
}

// A press that leaves the button before it is released does not answer,
// nor does a release over a button the press did not start on.
TEST_F(DialogWidgetTest, AButtonAnswersOnlyWhenReleasedOverIt) {
  Open(true, false);
  const CWidgetRect ok = m_dialog->GetButton(0);
  const CWidgetRect cancel = m_dialog->GetButton(1);
  m_dialog->OnButton(static_cast<float>(ok.x + 5), static_cast<float>(ok.y + 5), true, kLater);
  m_dialog->OnButton(static_cast<float>(cancel.x + 5), static_cast<float>(cancel.y + 5), false,
                     kLater);
  m_dialog->OnButton(10, 10, true, kLater);
  m_dialog->OnButton(static_cast<float>(ok.x + 5), static_cast<float>(ok.y + 5), false, kLater);
  EXPECT_TRUE(m_answers.empty());
  // The button's last pixel still counts; the next one does not.
  m_dialog->OnButton(static_cast<float>(ok.x + ok.width - 1), static_cast<float>(ok.y), true,
                     kLater);
  m_dialog->OnButton(static_cast<float>(ok.x + ok.width), static_cast<float>(ok.y), false, kLater);
  EXPECT_TRUE(m_answers.empty());
  Click(0, kLater);
  ASSERT_EQ(m_answers.size(), 1u);
  EXPECT_EQ(m_answers[0].result, 1);
}

TEST_F(DialogWidgetTest, TheFieldTakesTypedTextAndEditingKeys) {
  Open(true, true, "名前");
  m_dialog->OnText("ab");
  m_dialog->OnKey(kKeyBackSpace, kLater);
  m_dialog->OnKey(kKeyHome, kLater);
  m_dialog->OnText("x");
  m_dialog->OnKey(kKeyEnd, kLater);
  // A composition is shown but is no part of the text until it is typed.
  m_dialog->OnComposition("たろう");
  EXPECT_EQ(m_dialog->GetField().GetComposition(), "たろう");
  m_dialog->OnComposition("");
  m_dialog->OnText("太郎");
  EXPECT_EQ(m_dialog->GetField().GetText(), "x名前a太郎");
  m_dialog->OnKey(kKeyEscape, kLater);
  ASSERT_EQ(m_answers.size(), 1u);
  // Cancel still hands over the field's text.
  EXPECT_EQ(m_answers[0].result, 0);
  EXPECT_EQ(m_answers[0].text, "x名前a太郎");
}

// With the focus on a button, typing does not reach the field; a click in
// the field gives it the focus back.
TEST_F(DialogWidgetTest, TypingGoesToTheFieldOnlyWithTheFocus) {
  Open(true, true, "");
  m_dialog->OnKey(kKeyTab, kLater);
  m_dialog->OnText("a");
  m_dialog->OnKey(kKeyBackSpace, kLater);
  EXPECT_EQ(m_dialog->GetField().GetText(), "");
  const CWidgetRect& client = m_dialog->GetClient();
  m_dialog->OnButton(static_cast<float>(client.x + 20), static_cast<float>(client.y + 15), true,
                     kLater);
  m_dialog->OnButton(static_cast<float>(client.x + 20), static_cast<float>(client.y + 15), false,
                     kLater);
  m_dialog->OnText("b");
  EXPECT_EQ(m_dialog->GetField().GetText(), "b");
}

// The input method's candidate list goes beside the field's caret, which
// exists only while the field has the focus.
TEST_F(DialogWidgetTest, TheCaretIsKnownWhileTheFieldHasTheFocus) {
  Open(true, true, "");
  const std::optional<CTextCaret> caret = m_dialog->GetCaret();
  ASSERT_TRUE(caret.has_value());
  // Client (200, 200): the field at (210, 210), 220 x 20, text 3 in.
  EXPECT_EQ(caret->x, 213);
  EXPECT_EQ(caret->y, 211);
  EXPECT_EQ(caret->height, 18);
  m_dialog->OnKey(kKeyTab, kLater);
  EXPECT_FALSE(m_dialog->GetCaret().has_value());
  Open(true, false, "message");
  EXPECT_FALSE(m_dialog->GetCaret().has_value());
}

TEST_F(DialogWidgetTest, OneDialogAtATime) {
  Open(false, false);
  EXPECT_TRUE(m_dialog->Open({"", "again", false, false}, kOpened, [](int32_t, const std::string&) {}));
  // Close ends it without an answer; the next one opens.
  m_dialog->Close();
  EXPECT_FALSE(m_shown);
  EXPECT_TRUE(m_answers.empty());
  EXPECT_FALSE(m_dialog->Open({"", "again", false, false}, kOpened, [](int32_t, const std::string&) {}));
  // Input after the answer reaches nothing.
  m_dialog->Close();
  m_dialog->OnKey(kKeyEnter, kLater);
  EXPECT_TRUE(m_answers.empty());
}

}  // namespace
}  // namespace velmora
