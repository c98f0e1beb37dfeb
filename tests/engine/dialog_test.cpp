// The dialog tag's side in the engine: what it asks the dialog for, the
// wait while it is open, the variables its answer writes (in both script
// encodings) and the input that reaches it.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/wait_reason.h"
#include "engine_fixture.h"
#include "platform/events.h"
#include "services/dialog_service.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// Answers as the real dialog does: Return is OK, Escape Cancel, both only
// after the guard; typed text goes into its field.
class CFakeDialog final : public IDialogService {
 public:
  bool Open(const COpen& request, uint32_t now, Completion done) override {
    if (m_done) return true;
    opened.push_back(request);
    m_open_time = now;
    m_done = std::move(done);
    text = request.message;
    return false;
  }
  bool IsOpen() const override { return static_cast<bool>(m_done); }
  void Close() override { m_done = nullptr; }
  void OnKey(int32_t key, uint32_t now) override {
    if (now - m_open_time < kAnswerGuard) return;
    if (key == vk::kReturn) Answer(1);
    if (key == vk::kEscape) Answer(0);
  }
  void OnText(std::string_view utf8) override { text += utf8; }
  void OnComposition(std::string_view utf8) override { composition = utf8; }
  void OnButton(float, float, bool down, uint32_t) override { buttons += down ? "v" : "^"; }

  std::vector<COpen> opened;
  std::string text;
  std::string composition;
  std::string buttons;

 private:
  void Answer(int32_t result) {
    Completion done = std::move(m_done);
    m_done = nullptr;
    done(result, text);
  }
  Completion m_done;
  uint32_t m_open_time = 0;
};

class DialogTest : public EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  DialogTest() {
    m_utf8 = GetParam();
    m_dialog_service = dialog;
  }
  std::string Script(const std::string& utf8) const { return m_utf8 ? utf8 : Utf8ToShiftJis(utf8); }
  // Runs the frames that take the key, as the window hands it over.
  void Key(int32_t key) {
    m_engine->OnEntryKey(key);
    RunFrames(1);
  }

  std::shared_ptr<CFakeDialog> dialog = std::make_shared<CFakeDialog>();
};

constexpr const char* kAsk =
    "[dialog varname=f.ok textfield=f.name textfieldsize=SIZE title=\"名前\" message=\"太郎\"]\n"
    "[var name=f.after data=1]\n[stop]\n";

std::string Ask(const std::string& size) {
  std::string game = kAsk;
  game.replace(game.find("SIZE"), 4, size);
  return game;
}

TEST_P(DialogTest, AnswersAndTextGoIntoTheVariablesAfterTheGuard) {
  struct Case {
    const char* what;
    const char* size;
    int32_t key;
    const char* typed;  // UTF-8
    const char* ok;
    const char* name;  // UTF-8
  } cases[] = {
      {"OK keeps the typed text", "0", vk::kReturn, "と花子", "1", "太郎と花子"},
      {"Cancel still stores the text", "0", vk::kEscape, "様", "0", "太郎様"},
      {"the limit counts characters", "3", vk::kReturn, "と花子", "1", "太郎と"},
      {"a negative limit keeps everything", "-1", vk::kReturn, "abc", "1", "太郎abc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    dialog = std::make_shared<CFakeDialog>();
    m_dialog_service = dialog;
    m_frame = 0;
    Start(Script(Ask(c.size)));
    RunFrames(2);
    ASSERT_EQ(dialog->opened.size(), 1u);
    EXPECT_EQ(dialog->opened[0].title, "名前");
    EXPECT_EQ(dialog->opened[0].message, "太郎");
    EXPECT_TRUE(dialog->opened[0].cancel);
    EXPECT_TRUE(dialog->opened[0].field);
    EXPECT_EQ(m_engine->GetWaitReason(), kWaitDialog);
    // The input method is on while the dialog is open.
    EXPECT_TRUE(m_engine->WantsTextInput());
    m_engine->OnEntryText(c.typed);
    // Within the first half second the answer keys do nothing.
    Key(c.key);
    EXPECT_TRUE(dialog->IsOpen());
    RunFrames(30);
    Key(c.key);
    EXPECT_FALSE(dialog->IsOpen());
    EXPECT_FALSE(m_engine->WantsTextInput());
    RunFrames(2);
    EXPECT_EQ(Var("f.ok"), c.ok);
    EXPECT_EQ(Var("f.name"), Script(c.name));
    EXPECT_EQ(Var("f.after"), "1");
  }
}

TEST_P(DialogTest, TheAnsweringKeyIsNoClickForTheGame) {
  Start(Script("[dialog title=\"確認\" message=\"OK?\"]\n[@]\n[var name=f.after data=1]\n[stop]\n"));
  RunFrames(40);
  EXPECT_FALSE(dialog->opened.at(0).cancel);
  EXPECT_FALSE(dialog->opened.at(0).field);
  // Return goes down in one frame, as a window reports it, and up later.
  m_device->keys[vk::kReturn] = true;
  m_device->taps[vk::kReturn] = true;
  Key(vk::kReturn);
  m_device->keys[vk::kReturn] = false;
  RunFrames(5);
  EXPECT_FALSE(dialog->IsOpen());
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitClick) << "the Return of the dialog ended the click wait";
}

TEST_P(DialogTest, TheCloseButtonAnswersCancelWithAnEmptyText) {
  Start(Script(Ask("0")));
  RunFrames(2);
  m_engine->OnEntryText("x");
  m_engine->CancelDialog();
  EXPECT_FALSE(dialog->IsOpen());
  RunFrames(2);
  EXPECT_EQ(Var("f.ok"), "0");
  EXPECT_EQ(Var("f.name"), "");
  EXPECT_EQ(Var("f.after"), "1");
}

TEST_P(DialogTest, InputWithoutAnOpenDialogIsDropped) {
  Start(Script("[var name=f.x data=1]\n[stop]\n"));
  m_engine->OnEntryText("lost");
  m_engine->OnEntryButton(true);
  RunFrames(2);
  Start(Script(Ask("0")));
  RunFrames(2);
  m_engine->OnEntryText("kept");
  m_engine->OnEntryComposition("かな");
  m_engine->OnEntryButton(true);
  m_engine->OnEntryButton(false);
  RunFrames(1);
  EXPECT_EQ(dialog->text, "太郎kept");
  EXPECT_EQ(dialog->composition, "かな");
  EXPECT_EQ(dialog->buttons, "v^");
}

INSTANTIATE_TEST_SUITE_P(Charsets, DialogTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& test_info) {
                           return test_info.param ? "Utf8" : "ShiftJis";
                         });

}  // namespace
}  // namespace velmora
