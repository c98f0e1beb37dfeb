// Scenarios through the engine with the display, animation and text
// subsystems attached, the box test font, scripted clicks and key presses,
// and the stage's picture compared with golden images: a link click jumps,
// the backlog shows an earlier page and ruby with its base text, and text
// hidden by sceout or the backlog shows again, and a vertical page with ruby
// drawn with the IPA font stands upright. UTF-8 and Shift_JIS games.
#include <gtest/gtest.h>

#include <string>

#include "../engine/engine_fixture.h"
#include "../graphics/golden.h"
#include "animation/subsystem/animation_subsystem.h"
#include "fonts/system_font.h"
#include "fonts/system_font_catalog.h"
#include "graphics/display_subsystem.h"
#include "layers/layers_subsystem.h"
#include "platform/headless/headless_window.h"
#include "storage/encoding.h"
#include "text/text_links.h"
#include "text/text_subsystem.h"
#include "text_fixture.h"

namespace velmora {
namespace {

constexpr int32_t kWidth = 120;
constexpr int32_t kHeight = 60;

class TextScenarioTest : public EngineTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    m_utf8 = GetParam();
    CWindowPlacement placement;
    placement.clientWidth = m_width;
    placement.clientHeight = m_height;
    ASSERT_FALSE(m_window.Create(placement, "text"));
    m_device->client_size = {m_width, m_height};
    CStageSettings settings;
    settings.width = m_width;
    settings.height = m_height;
    m_display = std::make_shared<CDisplaySubsystem>(&m_window, settings, 0, "");
    auto display = m_display;
    m_subsystems.push_back(display);
    m_subsystems.push_back(std::make_shared<CAnimationSubsystem>(
        CAnimationSubsystem::LayersProvider([display] { return display->GetLayers(); })));
    m_text = std::make_shared<CTextSubsystem>(
        [display]() -> std::shared_ptr<CLayerTree> {
          return display->GetLayers() ? display->GetLayers()->GetTree() : nullptr;
        },
        [this] { return m_installed_fonts ? MakeInstalledFontRenderer() : MakeBoxRenderer(); });
    m_subsystems.push_back(m_text);
  }
  void TearDown() override {
    CGlyphCache::Get().Clear();
    EngineTest::TearDown();
  }

  static std::shared_ptr<CFontRenderer> MakeInstalledFontRenderer() {
    return std::make_shared<CFontRenderer>(
        std::vector<std::shared_ptr<CFont>>{std::make_shared<CSystemFont>()}, SurfaceFactory());
  }

  // The scenario is written in UTF-8 and stored in the game's charset.
  void Play(const std::string& utf8) { Start(m_utf8 ? utf8 : Utf8ToShiftJis(utf8)); }

  // Frames with the picture drawn after each, as the window does.
  void Step(int count) {
    for (int i = 0; i < count; ++i) {
      RunFrames(1);
      m_display->GetStage()->RenderFrame();
    }
  }
  void ClickAt(int32_t x, int32_t y) {
    m_device->pointer = {x, y};
    m_device->keys[1] = true;
    Step(1);
    m_device->keys[1] = false;
    Step(1);
  }
  void PressKey(int32_t key) {
    m_device->keys[static_cast<size_t>(key)] = true;
    Step(1);
    m_device->keys[static_cast<size_t>(key)] = false;
    Step(1);
  }
  const CSurface& Picture() const { return m_display->GetStage()->GetFrame(); }
  CBackLog& Backlog() { return *m_text->GetLinks()->GetBackLog(); }

  int32_t m_width = kWidth;
  int32_t m_height = kHeight;
  // Message layers draw with installed fonts instead of the box face.
  bool m_installed_fonts = false;
  CHeadlessWindow m_window{640, 480};
  std::shared_ptr<CDisplaySubsystem> m_display;
  std::shared_ptr<CTextSubsystem> m_text;
};

// A larger stage whose message layers draw with installed fonts, the IPA
// font standing in for the Windows families whatever else is installed.
class InstalledFontScenarioTest : public TextScenarioTest {
 protected:
  void SetUp() override {
    CSystemFontCatalog::Get().SetPreferredFamily("IPAGothic");
    m_width = 160;
    m_height = 120;
    m_installed_fonts = true;
    TextScenarioTest::SetUp();
  }
  void TearDown() override {
    TextScenarioTest::TearDown();
    CSystemFontCatalog::Get().SetPreferredFamily("");
  }
};

// The message layer: the box face at size 10 (a Japanese character is 10
// pixels wide), lines 15 high, the text area at (5, 5).
const std::string kMessageLayer =
    "[chgmsg id=\"msg\" layered=\"1\"]\n"
    "[font face=\"box\" rubyface=\"box\" size=\"10\" rubysize=\"5\" left=\"5\" top=\"5\" "
    "width=\"110\" height=\"50\"]\n"
    "[flip]\n";

TEST_P(TextScenarioTest, ClickingALinkRunsItsBlockAndDisablesTheOthers) {
  Play(kMessageLayer +
       "選んでください[rt]\n"
       "[link label=\"yes\"]はい[/link]\u3000[link label=\"no\" type=\"1\" color=\"ff0000\"]"
       "いいえ[/link]\n"
       "[stop]\n"
       "*yes\n"
       "[var name=\"choice\" data=\"yes\"]\n"
       "[stop]\n"
       "*no\n"
       "[var name=\"choice\" data=\"no\"]\n"
       "[stop]\n");
  // Hover over "いいえ" (second line: y 20-35, x 35-65): it shows in red.
  m_device->pointer = {50, 30};
  Step(3);
  ExpectGolden(Picture(), "text_link_hover");
  EXPECT_EQ(Var("choice"), "");
  // A click beside the links does nothing.
  ClickAt(100, 30);
  Step(2);
  EXPECT_EQ(Var("choice"), "");
  ClickAt(12, 30);
  Step(2);
  EXPECT_EQ(Var("choice"), "yes");
  // Every link is off now: clicking "いいえ" changes nothing.
  ClickAt(50, 30);
  Step(2);
  EXPECT_EQ(Var("choice"), "yes");
}

TEST_P(TextScenarioTest, ALinkTagWithoutAMessageLayerIsReported) {
  Play("[link label=\"*x\"][/link][linkenable][linkdisable]\n"
       "[var name=\"after\" data=\"1\"]\n");
  Step(2);
  EXPECT_EQ(Var("after"), "1");
  EXPECT_TRUE(Logged(kNoMessageLayerMessage));
}

TEST_P(TextScenarioTest, TheBacklogShowsEarlierPages) {
  Play(
      "[chgmsg id=\"backlog\"]\n"
      "[font face=\"box\" size=\"10\" rubysize=\"5\" left=\"5\" top=\"5\" width=\"110\" "
      "height=\"50\" color=\"ffff00\"]\n"
      "[/chgmsg]\n" +
      kMessageLayer +
      "[backlog allow=\"1\" messagelayer=\"backlog\"]\n"
      "一ページ目[@][rp]\n"
      "二ページ目[@][rp]\n"
      "三ページ目\n"
      "[stop]\n");
  Step(2);
  ClickAt(60, 30);
  ClickAt(60, 30);
  Step(2);
  ASSERT_EQ(Backlog().GetPages().GetCount(), 2u);
  ExpectGolden(Picture(), "text_backlog_closed");

  // Up opens the backlog at the newest stored page.
  PressKey(38);
  ASSERT_TRUE(Backlog().IsPagedOpen());
  const int32_t first_shown = Backlog().GetPagedIndex();
  // Up again goes back one page at most to the oldest.
  PressKey(38);
  EXPECT_EQ(Backlog().GetPagedIndex(), 0);
  Step(2);
  ExpectGolden(Picture(), "text_backlog_page0");
  PressKey(38);
  EXPECT_EQ(Backlog().GetPagedIndex(), 0);
  (void)first_shown;

  // Down pages forward; past the newest page the backlog closes.
  PressKey(40);
  EXPECT_EQ(Backlog().GetPagedIndex(), 1);
  PressKey(40);
  EXPECT_FALSE(Backlog().IsPagedOpen());
  Step(2);
  ExpectGolden(Picture(), "text_backlog_closed");
}

// A background that covers the screen, so that hidden text leaves nothing
// behind; it comes before the flip of kMessageLayer to be shown.
const std::string kBackground = "[lyc id=\"bg\" width=\"120\" height=\"60\" color=\"0x203040\"]\n";

// Text effects that hide the text (alpha down to 0) and show it again.
const std::string kHideAndShow =
    "[scetween mode=\"add\" type=\"hide\" param=\"alpha\" diff=\"-255\" time=\"100\"]\n"
    "[scetween mode=\"add\" type=\"show\" param=\"alpha\" diff=\"-255\" time=\"100\"]\n";

// The text of the base or ruby characters of a message layer (UTF-8).
std::string LayerText(const CTextLayer& layer, bool ruby) {
  std::string out;
  for (const auto& line : layer.GetLines()) {
    for (const auto& block : line->GetBlocks()) {
      for (const auto& c : ruby ? block->GetRubyChars() : block->GetBaseChars()) {
        out += CharText(*c, layer.GetCharset());
      }
    }
  }
  return out;
}

TEST_P(TextScenarioTest, SceinShowsTextHiddenBySceoutAgain) {
  Play(kBackground + kMessageLayer + kHideAndShow +
       "あいう[ruby text=\"かんじ\"]漢字[/ruby]@\n"
       "[sceout][wait time=\"300\"][var name=\"hidden\" data=\"1\"]\n"
       "[scein][wait time=\"300\"][var name=\"shown\" data=\"1\"][stop]\n");
  Step(3);
  ExpectGolden(Picture(), "text_scein_shown");
  ClickAt(60, 30);
  Step(10);
  EXPECT_EQ(Var("hidden"), "");
  ExpectGolden(Picture(), "text_sceout_hidden");
  Step(30);
  ASSERT_EQ(Var("hidden"), "1");
  Step(30);
  ASSERT_EQ(Var("shown"), "1");
  ExpectGolden(Picture(), "text_scein_shown");
}

// A scein while the text still fades in (some characters part-way, some not
// begun) ends with all of it fully shown.
TEST_P(TextScenarioTest, SceinDuringTheAppearEffectShowsAllTheText) {
  Play(kBackground + kMessageLayer + kHideAndShow +
       "[scetween mode=\"add\" type=\"in\" param=\"alpha\" diff=\"-255\" time=\"200\" "
       "delay=\"100\"]\n"
       "あいう[ruby text=\"かんじ\"]漢字[/ruby][wait time=\"150\"]\n"
       "[scein][wait time=\"300\"][var name=\"shown\" data=\"1\"][stop]\n");
  Step(40);
  ASSERT_EQ(Var("shown"), "1");
  ExpectGolden(Picture(), "text_scein_shown");
}

// Leaving the backlog runs the message layer's show effects from the text as
// made: the page looks as it did before the backlog opened.
TEST_P(TextScenarioTest, ClosingTheBacklogShowsTheHiddenTextAgain) {
  Play(kBackground +
       "[chgmsg id=\"backlog\"]\n"
       "[font face=\"box\" size=\"10\" rubysize=\"5\" left=\"5\" top=\"5\" width=\"110\" "
       "height=\"50\" color=\"ffff00\"]\n"
       "[/chgmsg]\n" +
       kMessageLayer + kHideAndShow +
       "[backlog allow=\"1\" messagelayer=\"backlog\"]\n"
       "一ページ目[@][rp]\n"
       "二ページ目[@][rp]\n"
       "三ページ目\n"
       "[stop]\n");
  Step(2);
  ClickAt(60, 30);
  ClickAt(60, 30);
  Step(2);
  ExpectGolden(Picture(), "text_backlog_hide_before");
  PressKey(38);
  ASSERT_TRUE(Backlog().IsPagedOpen());
  Step(30);
  PressKey(40);
  ASSERT_FALSE(Backlog().IsPagedOpen());
  Step(30);
  ExpectGolden(Picture(), "text_backlog_hide_before");
}

// Ruby in the backlog: a page shows its base text under the ruby, as the
// player read it, and a page of ruby text alone is kept too.
TEST_P(TextScenarioTest, TheBacklogShowsRubyWithItsBaseText) {
  Play(kBackground +
       "[chgmsg id=\"backlog\"]\n"
       "[font face=\"box\" rubyface=\"box\" size=\"10\" rubysize=\"5\" left=\"5\" top=\"5\" "
       "width=\"110\" height=\"50\" color=\"ffff00\"]\n"
       "[/chgmsg]\n" +
       kMessageLayer +
       "[backlog allow=\"1\" messagelayer=\"backlog\"]\n"
       "[ruby text=\"かんじ\"]漢[print data=\"字\"][/ruby]と書く[@][rp]\n"
       "[ruby text=\"ふり\"]振[/ruby][@][rp]\n"
       "三ページ目\n"
       "[stop]\n");
  Step(2);
  ClickAt(60, 30);
  ClickAt(60, 30);
  Step(2);
  ASSERT_EQ(Backlog().GetPages().GetCount(), 2u);
  const CTextLayer& display = *m_text->GetLayers()->Find("backlog")->layer;
  PressKey(38);
  ASSERT_EQ(Backlog().GetPagedIndex(), 1);
  EXPECT_EQ(LayerText(display, false), "振");
  EXPECT_EQ(LayerText(display, true), "ふり");
  PressKey(38);
  ASSERT_EQ(Backlog().GetPagedIndex(), 0);
  EXPECT_EQ(LayerText(display, false), "漢字と書く");
  EXPECT_EQ(LayerText(display, true), "かんじ");
  Step(2);
  ExpectGolden(Picture(), "text_backlog_ruby");
}

// A reset forgets the scenario's backlog settings: the hide list, the
// page-mode message layer and the icons.
TEST_P(TextScenarioTest, AResetForgetsTheBacklogSettings) {
  Play(kMessageLayer +
       "[backlog allow=\"1\" messagelayer=\"backlog\" hide=\"a,b\" layer=\"icon\"]\n"
       "[stop]\n");
  Step(1);
  CTextLinks& links = *m_text->GetLinks();
  ASSERT_EQ(links.GetBacklogLayerName(), "backlog");
  ASSERT_EQ(links.GetHideList().size(), 2u);
  ASSERT_FALSE(links.GetIconInfos().empty());
  m_engine->Boot(true);
  EXPECT_EQ(links.GetBacklogLayerName(), "");
  EXPECT_TRUE(links.GetHideList().empty());
  EXPECT_TRUE(links.GetIconInfos().empty());
}

// A vertical page: lines run down from the right, ideographs and kana stand
// upright, the brackets, the comma and the full stop take their vertical
// forms, the Latin word lies turned, ruby stands to the right of its base
// text, and the "@" face draws as its family does.
TEST_P(InstalledFontScenarioTest, AVerticalPageWithRubyStandsUpright) {
  Play("[lyc id=\"bg\" width=\"160\" height=\"120\" color=\"0x203040\"]\n"
       "[chgmsg id=\"msg\" layered=\"1\"]\n"
       "[font vertical=\"1\" face=\"@ＭＳ ゴシック\" rubyface=\"@ＭＳ ゴシック\" size=\"16\" "
       "rubysize=\"8\" left=\"30\" top=\"6\" width=\"108\" height=\"120\"]\n"
       "[flip]\n"
       "「[ruby text=\"かんじ\"]漢字[/ruby]の本」、[rt]ABCとー…（ッ）。\n"
       "[stop]\n");
  Step(3);
  ExpectGoldenIn("tests/text/golden", Picture(), "text_vertical_ruby");
}

INSTANTIATE_TEST_SUITE_P(Charsets, InstalledFontScenarioTest, ::testing::Values(true, false),
                         [](const auto& test_info) { return test_info.param ? "Utf8" : "ShiftJis"; });

INSTANTIATE_TEST_SUITE_P(Charsets, TextScenarioTest, ::testing::Values(true, false),
                         [](const auto& test_info) { return test_info.param ? "Utf8" : "ShiftJis"; });

}  // namespace
}  // namespace velmora
