// Replaying backlog pages into a message layer: which look the text takes
// (includefont, exclude_backlog), voiced lines as links that play the voice,
// paging in page mode, and the saved form of the whole backlog.
#include "text/backlog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link_fixture.h"
#include "storage/serializer.h"

namespace velmora {
namespace {

CScriptBlock Print(const std::string& text) { return CScriptBlock("print", "data", text, 1); }

class BacklogReplayTest : public LinkLayerTest {
 protected:
  void SetUp() override {
    CBacklogHost host;
    host.play_voice = [this](const CScriptBlock& block) {
      voices.push_back(block.GetString("file"));
    };
    host.apply_layout_block = [](CLinkableTextLayer& layer, const CScriptBlock& block) {
      if (block.GetName() == "wordparts") layer.SetWordParts({"a", "b"});
    };
    backlog = std::make_shared<CBackLog>(std::move(host));
    display = MakeLayer();
    display->GetProperty().color = 0x0000FF;
  }
  // Stores one page recorded with the font stack {size 10, colour 0xFF0000}.
  void Store(std::vector<CScriptBlock> blocks, bool include_font) {
    CFontProperty start = display->GetProperty();
    start.color = 0xFF0000;
    std::vector<CFontProperty> stack = {start};
    CBacklogPageSource source;
    source.blocks = &blocks;
    source.start_stack = &stack;
    backlog->AddPage(source, nullptr, include_font, "");
  }
  // The text colour of every base character of the display layer, in order.
  std::vector<uint32_t> Colours() {
    std::vector<uint32_t> out;
    for (const auto& line : display->GetLines()) {
      for (const auto& block : line->GetBlocks()) {
        for (const auto& c : block->GetBaseChars()) out.push_back(ColourOf(*c));
      }
    }
    return out;
  }
  // The glyph's colour: an opaque pixel of its part of the atlas.
  static uint32_t ColourOf(const CTextOneChar& c) {
    const SurfacePtr surface = c.GetGlyph() ? c.GetGlyph()->GetSurface() : nullptr;
    if (!surface) return 0;
    const TRectF clip = c.GetGlyph()->GetClip();
    uint32_t best = 0;
    for (auto y = static_cast<int32_t>(clip.top); y <= static_cast<int32_t>(clip.bottom); ++y) {
      for (auto x = static_cast<int32_t>(clip.left); x <= static_cast<int32_t>(clip.right); ++x) {
        const auto pixel = static_cast<uint32_t>(surface->GetPixel(x, y));
        if ((pixel >> 24) == 0xFF) best = pixel & 0xFFFFFF;
      }
    }
    return best;
  }

  std::shared_ptr<CBackLog> backlog;
  std::shared_ptr<CLinkableTextLayer> display;
  std::vector<std::string> voices;
};

TEST_F(BacklogReplayTest, TheLookOfReplayedText) {
  struct Case {
    const char* what;
    bool include_font;
    bool exclude;
    std::vector<uint32_t> colours;  // of "a" (after font) and "b" (after /font)
  };
  const std::vector<Case> cases = {
      // Without includefont the page is shown in the display layer's look.
      {"includefont off", false, false, {0x0000FF, 0x0000FF}},
      // With it, the start state's look and the page's own font change.
      {"includefont on", true, false, {0x00FF00, 0xFF0000}},
      {"exclude_backlog", true, true, {0xFF0000, 0xFF0000}},
  };
  for (const Case& c : cases) {
    CScriptBlock font("font", "color", "00ff00", 1);
    if (c.exclude) font.SetString("exclude_backlog", "1");
    backlog->Clear();
    Store({font, Print("a"), CScriptBlock("/font", 1), Print("b")}, c.include_font);
    backlog->Replay(0, *display);
    EXPECT_EQ(Colours(), c.colours) << c.what;
  }
}

TEST_F(BacklogReplayTest, RubyAndLineBreaksAreReplayed) {
  Store({Print("ab"), CScriptBlock("rt", 1), CScriptBlock("ruby", "text", "xy", 1), Print("c"),
         Print("d"), CScriptBlock("/ruby", 1)},
        false);
  backlog->Replay(0, *display);
  ASSERT_EQ(display->GetLines().size(), 2u);
  const auto& second = display->GetLines()[1]->GetBlocks();
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second[0]->GetBaseChars().size(), 2u);
  EXPECT_EQ(second[0]->GetRubyChars().size(), 2u);
}

TEST_F(BacklogReplayTest, AVoicedLineIsALinkThatPlaysItsVoice) {
  Store({CScriptBlock("voice", "file", "v001", 1), Print("ab"), CScriptBlock("/voice", 1),
         Print("cd")},
        false);
  backlog->Replay(0, *display);
  ASSERT_EQ(display->GetLinks().size(), 1u);
  EXPECT_EQ(display->GetLinks()[0]->GetChars().size(), 2u);
  display->ShowText({}, false);
  Frame(*display, 0);
  const auto& first = display->GetLines()[0]->GetBlocks()[0]->GetBaseChars()[0];
  m_pointer->position = first->GetWorldMatrix().Apply(2, 5);
  m_pointer->clicked = true;
  Frame(*display, 16);
  EXPECT_EQ(voices, (std::vector<std::string>{"v001"}));
}

TEST_F(BacklogReplayTest, PageModeTurnsPagesAndAsksToCloseAfterTheNewest) {
  EXPECT_TRUE(backlog->OpenPaged(display));  // nothing to show
  for (const char* text : {"a", "b", "c"}) Store({Print(text)}, false);
  ASSERT_FALSE(backlog->OpenPaged(display));
  EXPECT_EQ(backlog->GetPagedIndex(), 2);
  struct Step {
    bool older;
    bool allow_forward;
    bool close;
    int32_t page;
  };
  const std::vector<Step> steps = {
      {true, true, false, 1}, {true, true, false, 0}, {true, true, false, 0},
      {false, false, false, 0}, {false, true, false, 1}, {false, true, false, 2},
      {false, true, true, 2},
  };
  for (const Step& s : steps) {
    EXPECT_EQ(backlog->TurnPage(s.older, s.allow_forward), s.close);
    EXPECT_EQ(backlog->GetPagedIndex(), s.page);
  }
  backlog->ClosePaged();
  EXPECT_FALSE(backlog->IsPagedOpen());
  // The display layer's own look is back.
  EXPECT_EQ(display->GetProperty().color, 0x0000FFu);
}

TEST_F(BacklogReplayTest, TheSavedFormKeepsPagesAndEffects) {
  Store({Print("a")}, true);
  Store({Print("b")}, false);
  CTextTween effect;
  effect.target = kTextTweenAlpha;
  effect.diff = -1;
  effect.time = 300;
  backlog->GetEffects(kBacklogUpOut).push_back(effect);
  CSerializer out;
  out.WriteObject(1, *backlog);
  CSerializer in;
  ASSERT_FALSE(in.Attach(out.Finish()));
  CBackLog read{CBacklogHost()};
  ASSERT_TRUE(in.ReadObject(1, read));
  ASSERT_EQ(read.GetPages().GetCount(), 2u);
  EXPECT_EQ(read.GetPages().GetBlocks(1), backlog->GetPages().GetBlocks(1));
  EXPECT_EQ(read.GetPages().GetStartState(0).properties,
            backlog->GetPages().GetStartState(0).properties);
  EXPECT_EQ(read.GetEffects(kBacklogUpOut), (TextTweenList{effect}));
  EXPECT_TRUE(read.GetEffects(kBacklogDownIn).empty());
}

TEST_F(BacklogReplayTest, TheScrollingColumnShowsThePagesInView) {
  CBacklogHost host;
  host.make_layer = [this] { return MakeLayer(); };
  host.screen_size = [] { return std::pair<float, float>(100.0f, 60.0f); };
  CBackLog column(std::move(host));
  // Five pages 30 high with margins 10 / 5 / 10: offsets 10, 45, 80, 115,
  // 150; the content is 195 high.
  for (int i = 0; i < 5; ++i) {
    std::vector<CScriptBlock> blocks = {Print("a")};
    CBacklogPageSource source;
    source.blocks = &blocks;
    source.right = 99;
    source.bottom = 29;
    column.AddPage(source, nullptr, false, "");
  }
  column.SetMargins(10.0f, 5.0f, 10.0f);
  column.Update(CMatrix2D(), 1.0f);
  // The newest page's end stands at the bottom of the screen.
  EXPECT_EQ(column.GetScrollMax(), 60 - 195);
  EXPECT_EQ(column.GetTop(), column.GetScrollMax());
  EXPECT_EQ(column.GetPages().GetPage(3).offset, 115);
  EXPECT_EQ(column.GetDisplayedMin(), 4);
  column.Update(CMatrix2D(), 1.0f);
  // Shown: the pages that reach into the 60 rows above the end.
  EXPECT_EQ(column.GetDisplayedMin(), 3);
  EXPECT_EQ(column.GetDisplayedMax(), 4);
  EXPECT_NE(column.GetPages().GetPage(4).display, nullptr);

  // Scrolled to the top: the first two pages, the others dropped.
  column.SetTop(0);
  column.Update(CMatrix2D(), 1.0f);
  EXPECT_EQ(column.GetDisplayedMin(), 0);
  EXPECT_EQ(column.GetDisplayedMax(), 1);
  EXPECT_EQ(column.GetPages().GetPage(4).display, nullptr);
  EXPECT_NE(column.GetPages().GetPage(0).display, nullptr);
}

}  // namespace
}  // namespace velmora
