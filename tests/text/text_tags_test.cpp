// The text tags in a running engine: text reaching the current message
// layer, click waits on appearing text, page breaks on overflow, the font
// and ruby pairs, message layer selection, and bad input. Every scenario
// runs in Shift_JIS and in UTF-8.
#include <gtest/gtest.h>

#include "../engine/engine_fixture.h"
#include "text/text_subsystem.h"
#include "text_fixture.h"

namespace velmora {
namespace {

// Publishes a bare tween registry, advanced by the frame loop.
class CTweensOnly final : public IEngineSubsystem {
 public:
  void Attach(IEngineContext&, CEngineServices& services) override {
    services.animation = animation;
  }
  std::shared_ptr<CTestAnimation> animation = std::make_shared<CTestAnimation>();
};

class TextTagsTest : public EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    m_utf8 = GetParam();
    m_text = std::make_shared<CTextSubsystem>(nullptr, [] { return MakeBoxRenderer(); });
    m_subsystems = {std::make_shared<CTweensOnly>(), m_text};
  }
  void TearDown() override {
    EngineTest::TearDown();
    CGlyphCache::Get().Clear();
  }

  // Starts `script` (written in UTF-8) in the charset of the run, with a
  // message layer "m" of the box face, size 10, no ruby band.
  void StartText(const std::string& script, const std::string& area = "width=\"100\" height=\"100\"") {
    const std::string text =
        "[fontdefault face=\"box\" rubyface=\"box\" size=\"10\" rubysize=\"0\" " + area +
        "][chgmsg id=\"m\"]" + script;
    Start(m_utf8 ? text : Utf8ToShiftJis(text));
  }
  CMessageLayer& Current() { return m_text->GetLayers()->Current(); }
  CTextLayer& Layer() { return *Current().layer; }
  // The base text of every line, lines joined by "|", in UTF-8.
  // A last line without characters (after a line break) is left out.
  std::string Lines() {
    const int32_t charset = m_utf8 ? kEncodingUtf8 : kEncodingShiftJis;
    std::string out;
    const auto& lines = Layer().GetLines();
    for (const auto& line : lines) {
      if (line != lines.front() && line == lines.back() && line->HasNoChars()) break;
      if (line != lines.front()) out += '|';
      for (const auto& block : line->GetBlocks()) {
        for (const auto& c : block->GetBaseChars()) {
          out += CharText(*c, charset);
        }
      }
    }
    return out;
  }
  std::vector<float> Alphas() {
    std::vector<float> out;
    for (const auto& line : Layer().GetLines()) {
      for (const auto& block : line->GetBlocks()) {
        for (const auto& c : block->GetBaseChars()) out.push_back(c->GetAlpha());
      }
    }
    return out;
  }

  std::shared_ptr<CTextSubsystem> m_text;
};

TEST_P(TextTagsTest, ALineAppearsAtItsSpeedAndClicksCompleteThenAdvance) {
  StartText(
      "[scetween mode=\"add\" type=\"in\" param=\"alpha\" diff=\"-255\" time=\"1\" delay=\"100\"]"
      "あいう\n@[var name=\"t.after\" data=\"1\"]えお\n@");
  RunFrames(2);
  EXPECT_EQ(Lines(), "あいう");
  // One character every 100 ms: after about 150 ms two are there.
  RunFrames(9);
  EXPECT_EQ(Alphas(), (std::vector<float>{1, 1, 0}));
  EXPECT_FALSE(m_text->GetMessageText()->IsDisplayFinished());
  // The first click completes the text and waits on.
  Click();
  EXPECT_EQ(Alphas(), (std::vector<float>{1, 1, 1}));
  EXPECT_EQ(Var("s.clickskip"), "1");
  EXPECT_EQ(Var("t.after"), "");
  // The next one goes on: the new text follows on the same page.
  Click();
  EXPECT_EQ(Var("t.after"), "1");
  EXPECT_EQ(Lines(), "あいうえお");
}

TEST_P(TextTagsTest, OverflowBreaksThePageAndPrintsTheRestAfterAClick) {
  StartText("あいうえお[var name=\"t.done\" data=\"1\"]", "width=\"20\" height=\"10\"");
  RunFrames(2);
  EXPECT_EQ(Lines(), "あい");
  EXPECT_EQ(Var("s.overflowed"), "1");
  EXPECT_TRUE(Logged("メッセージレイヤーがあふれました。(うえお)"));
  EXPECT_EQ(Var("t.done"), "");
  Click();
  EXPECT_EQ(Lines(), "うえ");
  Click();
  EXPECT_EQ(Lines(), "お");
  EXPECT_EQ(Var("t.done"), "1");
  // The page record holds only what was placed.
  EXPECT_EQ(Current().page.blocks.size(), 1u);
}

TEST_P(TextTagsTest, OverflowSettingOtherThanZeroDropsTheRest) {
  StartText("[font overflow=\"1\"]あいうえお[var name=\"t.done\" data=\"1\"]",
            "width=\"20\" height=\"10\"");
  RunFrames(2);
  EXPECT_EQ(Lines(), "あい");
  EXPECT_EQ(Var("t.done"), "1");
}

TEST_P(TextTagsTest, TextThatCanNeverFitIsReportedAndDropped) {
  // A word wider than the area, and a line higher than the area.
  StartText("abcdefghijklmnop[font size=\"50\"]あ[var name=\"t.done\" data=\"1\"]",
            "width=\"60\" height=\"20\"");
  RunFrames(2);
  EXPECT_TRUE(
      Logged("このシナリオブロックは単体で一行に収まらないため無視されます。(abcdefghijklmnop)"));
  EXPECT_TRUE(Logged("メッセージレイヤーがあふれました。(あ)"));
  EXPECT_EQ(Var("t.done"), "1");
  EXPECT_EQ(Layer().GetCharCount(), 0);
}

TEST_P(TextTagsTest, FontPairsAndSizes) {
  StartText(
      "[font size=\"12\"][font size=\"14\" stack=\"0\"][/font][/font]"
      "[fontinit][/font][font size=\"0\"][font size=\"1000\"]");
  RunFrames(1);
  EXPECT_TRUE(Logged("対になるfontタグが見つかりません。"));
  EXPECT_TRUE(Logged("フォントサイズ 0 は使えません"));
  EXPECT_TRUE(Logged("フォントサイズ 1000 は使えません"));
  // fontinit went back to the default size; the bad sizes changed nothing.
  EXPECT_EQ(Layer().GetProperty().size, 10);
  EXPECT_EQ(Current().properties.size(), 3u);
}

TEST_P(TextTagsTest, OutlinesAndShadowsWiderThanHalfTheSizeAreRefused) {
  StartText(
      "[font size=\"20\" outline=\"3\" shadow=\"2\"][font outline=\"1000\"]"
      "[font shadow=\"11\"][font rubysize=\"8\" rubyoutline=\"5\"][font size=\"200\" "
      "outline=\"64\" shadow=\"65\"][font size=\"4\"]");
  RunFrames(1);
  EXPECT_TRUE(Logged("縁取りの幅 1000 は使えません。0から10の間で指定してください。"));
  EXPECT_TRUE(Logged("影の幅 11 は使えません。0から10の間で指定してください。"));
  EXPECT_TRUE(Logged("縁取りの幅 5 は使えません。0から4の間で指定してください。"));
  EXPECT_TRUE(Logged("影の幅 65 は使えません。0から64の間で指定してください。"));
  // A smaller size narrows what was kept.
  EXPECT_TRUE(Logged("縁取りの幅 64 は使えません。0から2の間で指定してください。"));
  const CFontProperty& p = Layer().GetProperty();
  EXPECT_EQ(p.size, 4);
  EXPECT_EQ(p.outline, 2);
  EXPECT_EQ(p.shadow, 2);
  EXPECT_EQ(p.rubyoutline, 0);
}

TEST_P(TextTagsTest, FontWithoutStackOnAnEmptyStackStillPushes) {
  // Back to a layer that chgmsg never set up: its stack is empty.
  StartText("[/chgmsg][font size=\"12\" stack=\"0\"]");
  RunFrames(1);
  EXPECT_EQ(m_text->GetLayers()->GetCurrentName(), "");
  EXPECT_EQ(Current().properties.size(), 1u);
}

TEST_P(TextTagsTest, RubyPairsAndRubyWithoutBase) {
  StartText(
      "[font rubysize=\"5\"][ruby text=\"かな\"][ruby text=\"べつ\"]仮名[/ruby][/ruby]"
      "[ruby text=\"ふり\"][/ruby]");
  RunFrames(1);
  EXPECT_TRUE(Logged("rubyタグは二重にできません。"));
  EXPECT_TRUE(Logged("対になるrubyタグが見つかりません。"));
  EXPECT_TRUE(Logged("ルビを振る文字がありません。(ふり)"));
  // The first group kept its ruby; the one without base still shows its ruby.
  const auto& blocks = Layer().GetLines()[0]->GetBlocks();
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks[0]->GetBaseChars().size(), 2u);
  EXPECT_EQ(blocks[0]->GetRubyChars().size(), 2u);
  EXPECT_EQ(blocks[1]->GetRubyChars().size(), 2u);
}

TEST_P(TextTagsTest, ChgmsgSelectsAndReturns) {
  StartText("[chgmsg]あ[/chgmsg]い[/chgmsg][/chgmsg]");
  RunFrames(1);
  const auto& layers = m_text->GetLayers()->GetLayers();
  // "m", the numbered one, and "" (current before "m", popped last).
  ASSERT_EQ(layers.size(), 3u);
  std::string other;
  for (const auto& [name, entry] : layers) {
    if (name != "m" && !name.empty()) other = name;
  }
  EXPECT_FALSE(other.empty());
  EXPECT_EQ(std::to_string(std::stoi(other)), other);
  EXPECT_EQ(layers.at(other).layer->GetCharCount(), 1);
  EXPECT_EQ(layers.at("m").layer->GetCharCount(), 1);
  EXPECT_TRUE(Logged("対になるchgmsgタグが見つかりません。現在のメッセージレイヤーは  です。"));
  EXPECT_TRUE(Logged("メッセージレイヤーが m に変更されました。"));
  EXPECT_EQ(Var("s.current_message_layer"), "");
}

TEST_P(TextTagsTest, HideListInitLeavesSceoutWithoutEffect) {
  StartText(
      "[scetween mode=\"add\" type=\"hide\" param=\"alpha\" diff=\"-255\" time=\"500\"]"
      "[scetween mode=\"add\" type=\"show\" param=\"alpha\" diff=\"-255\" time=\"500\"]"
      "あい[sceout][var name=\"t.a\" data=\"1\"][scetween mode=\"init\" type=\"hide\"][sceout]");
  RunFrames(3);
  EXPECT_EQ(Alphas(), (std::vector<float>{1, 1}));
  EXPECT_TRUE(m_text->GetMessageText()->IsDisplayFinished());
}

TEST_P(TextTagsTest, PageClearWithOutEffectsAndAWaitForIt) {
  StartText(
      "[scetween mode=\"add\" type=\"out\" param=\"alpha\" diff=\"-255\" time=\"200\"]"
      "あい[rp][wait scenario=\"2\"][var name=\"t.cleared\" data=\"1\"]う");
  RunFrames(2);
  EXPECT_EQ(Layer().GetFadingLines().size(), 1u);
  EXPECT_EQ(Var("t.cleared"), "");
  RunFrames(14);
  EXPECT_EQ(Var("t.cleared"), "1");
  EXPECT_TRUE(Layer().GetFadingLines().empty());
  EXPECT_EQ(Lines(), "う");
}

TEST_P(TextTagsTest, BytesThatAreNoCharactersAreReportedAndLeftOut) {
  // A lone lead byte at the end of the line (Shift_JIS), a stray trail or
  // lead byte (UTF-8).
  const std::string bad = m_utf8 ? std::string("\xE3\x81") : std::string("\x82");
  Start("[chgmsg id=\"m\"][font face=\"box\" size=\"10\"]" + std::string("ab") + bad + "\n");
  RunFrames(1);
  EXPECT_TRUE(Logged("文字コードとして正しくないバイトがあるため"));
  EXPECT_EQ(Lines(), "ab");
}

TEST_P(TextTagsTest, KinsokuAndIndentTagsReachTheLayer) {
  StartText(
      "[prohibit head=\"ー\"][indent pair=\"（）\"][wordparts parts=\"xy\"]"
      "（あいうー", "width=\"40\" height=\"100\"");
  RunFrames(1);
  // ー may not start a line: it hangs; the indent after （ is recorded.
  EXPECT_EQ(Lines(), "（あいうー");
  EXPECT_EQ(Layer().GetLineStartSet().size(), 1u);
  ASSERT_TRUE(Current().layout.indent.has_value());
  EXPECT_EQ(Current().layout.indent->GetName(), "indent");
}



TEST_P(TextTagsTest, SkippingShowsAndClearsTextAtOnce) {
  StartText(
      "[scetween mode=\"add\" type=\"in\" param=\"alpha\" diff=\"-255\" time=\"500\" delay=\"500\"]"
      "[scetween mode=\"add\" type=\"out\" param=\"alpha\" diff=\"-255\" time=\"500\"]"
      "[skip unread=\"1\"][exec command=\"skip\"]あいう@[var name=\"t.shown\" data=\"1\"][rp]");
  RunFrames(2);
  EXPECT_EQ(Var("t.shown"), "1");
  EXPECT_TRUE(Layer().GetFadingLines().empty());
  EXPECT_TRUE(m_text->GetMessageText()->IsClearFinished());
}

TEST_P(TextTagsTest, HidingKeepsWhatTheScriptHid) {
  StartText("[chgmsg id=\"other\"]あ");
  RunFrames(1);
  CMessageLayers& layers = *m_text->GetLayers();
  layers.Find("m")->layer->SetVisible(false);
  IMessageText& text = *m_text->GetMessageText();
  text.SetAllHidden(true);
  EXPECT_FALSE(layers.Find("other")->layer->GetVisible());
  text.SetAllHidden(false);
  EXPECT_TRUE(layers.Find("other")->layer->GetVisible());
  EXPECT_FALSE(layers.Find("m")->layer->GetVisible());
}

INSTANTIATE_TEST_SUITE_P(Charsets, TextTagsTest, ::testing::Values(false, true),
                         [](const auto& test_info) { return test_info.param ? "Utf8" : "ShiftJis"; });

}  // namespace
}  // namespace velmora
