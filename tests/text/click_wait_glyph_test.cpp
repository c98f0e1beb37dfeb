// Showing and hiding the click-wait glyph: in place, or carried after the
// text of the current message layer (homing) and put back afterwards.
#include "text/click_wait_glyph.h"

#include <gtest/gtest.h>

#include "layers/layer_tree.h"
#include "layers/velmora_layer.h"
#include "storage/serializer.h"
#include "link_fixture.h"

namespace velmora {
namespace {

// Builds a layer tree whose root has two hidden children, "icon" and "page", commits it, and pairs
// it with one click-wait glyph and one text layer; every test passes the name "msg" to Show and
// Hide.
class ClickWaitGlyphTest : public LinkLayerTest {
 protected:
  void SetUp() override {
    tree = std::make_shared<CLayerTree>(m_graphics, nullptr, nullptr);
    for (const char* name : {"icon", "page"}) {
      auto layer = std::make_shared<CVelmoraLayer>(m_graphics, nullptr);
      // Both layers start hidden, so Show making one visible and Hide hiding it again can each be
      // seen through GetVisible.
      layer->SetVisible(false);
      tree->GetRoot()->SetChild(name, layer);
    }
    tree->Commit();
    glyph = std::make_unique<CClickWaitGlyph>(m_graphics, nullptr);
    text = MakeLayer();
  }
  // The settings stored under "msg", the same name the tests pass to Show and Hide, so Apply on
  // them decides what those calls do.
  CGlyphInfo& Info() { return glyph->GetInfo("msg"); }
  // The object attached to a block of the text, if any.
  DisplayObjectPtr Attached() {
    for (const auto& line : text->GetLines()) {
      for (const auto& block : line->GetBlocks()) {
        if (block->GetAttached()) return block->GetAttached();
      }
    }
    return nullptr;
  }

  std::shared_ptr<CLayerTree> tree;
  std::unique_ptr<CClickWaitGlyph> glyph;
  std::shared_ptr<CLinkableTextLayer> text;
};

TEST_F(ClickWaitGlyphTest, TheOrdinaryOrThePageGlyphIsShownInPlace) {
  // "layer" names the ordinary glyph and "rplayer" the page glyph, so page_end false shows "icon"
  // and true shows "page".
  Info().Apply(CScriptBlock("glyph", {{"layer", "icon"}, {"rplayer", "page"}}, 1));
  struct Case {
    bool page_end;
    const char* shown;
  };
  // Each pass ends with Hide, so the next case starts with nothing shown.
  for (const Case& c : {Case{false, "icon"}, Case{true, "page"}}) {
    glyph->Show(*tree, "msg", text.get(), c.page_end);
    EXPECT_EQ(glyph->GetShownPath(), c.shown);
    EXPECT_TRUE(tree->Find(c.shown)->GetVisible());
    // Shown already: a second call changes nothing.
    glyph->Show(*tree, "msg", text.get(), !c.page_end);
    EXPECT_EQ(glyph->GetShownPath(), c.shown);
    glyph->Hide(*tree, "msg", text.get());
    EXPECT_FALSE(glyph->IsShown());
    EXPECT_FALSE(tree->Find(c.shown)->GetVisible());
  }
}

TEST_F(ClickWaitGlyphTest, NothingIsShownWithoutAGlyphAndAMissingLayerIsStillRemembered) {
  glyph->Show(*tree, "msg", text.get(), false);
  EXPECT_FALSE(glyph->IsShown());
  // "nowhere" is not in the tree, so even with homing on nothing gets attached to the text, yet
  // the path is kept as the shown one.
  Info().Apply(CScriptBlock("glyph", {{"layer", "nowhere"}, {"homing", "1"}}, 1));
  glyph->Show(*tree, "msg", text.get(), false);
  EXPECT_EQ(glyph->GetShownPath(), "nowhere");
  EXPECT_EQ(Attached(), nullptr);
  glyph->Hide(*tree, "msg", text.get());
  EXPECT_FALSE(glyph->IsShown());
}

TEST_F(ClickWaitGlyphTest, AHomingGlyphFollowsTheTextAndGoesBackAfterwards) {
  // left 3 and top 4 become the moved layer's position inside the container, not in the tree.
  Info().Apply(CScriptBlock("glyph", {{"layer", "icon"}, {"left", "3"}, {"top", "4"},
                                      {"homing", "1"}}, 1));
  // One line of text whose last block should receive the container.
  text->AddText("abc");
  glyph->Show(*tree, "msg", text.get(), false);
  // Out of the tree, into the container after the last block.
  EXPECT_EQ(tree->Find("icon"), nullptr);
  EXPECT_EQ(Attached(), glyph->GetContainer());
  const auto& blocks = text->GetLines()[0]->GetBlocks();
  EXPECT_EQ(blocks.back()->GetAttached(), glyph->GetContainer());
  LayerPtr moved = glyph->GetContainer()->FindChild("glyph");
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->GetLeft(), 3);
  EXPECT_EQ(moved->GetTop(), 4);
  EXPECT_TRUE(moved->GetVisible());

  // Hide takes the container off the text and puts the same layer object back at "icon", hidden
  // again.
  glyph->Hide(*tree, "msg", text.get());
  EXPECT_EQ(Attached(), nullptr);
  ASSERT_EQ(tree->Find("icon"), moved);
  EXPECT_FALSE(moved->GetVisible());
}

TEST_F(ClickWaitGlyphTest, OnAnEmptyLayerTheHomingGlyphStandsOnAnEmptyBlock) {
  Info().Apply(CScriptBlock("glyph", {{"layer", "icon"}, {"homing", "1"}}, 1));
  // With no text at all, Show adds an empty block (zero characters) so that the container has
  // something to stand on.
  glyph->Show(*tree, "msg", text.get(), false);
  ASSERT_EQ(text->GetLines()[0]->GetBlocks().size(), 1u);
  EXPECT_EQ(text->GetLines()[0]->GetBlocks()[0]->GetCharCount(), 0);
  EXPECT_EQ(Attached(), glyph->GetContainer());
  glyph->Hide(*tree, "msg", text.get());
}

TEST_F(ClickWaitGlyphTest, SettingsOfEveryLayerNameAreSaved) {
  Info().Apply(CScriptBlock("glyph", {{"layer", "icon"}, {"homing", "1"}}, 1));
  // A second name with only a page glyph, so the saved form must hold more than one entry; the
  // whole map is compared after the round trip.
  glyph->GetInfo("other").Apply(CScriptBlock("glyph", {{"rplayer", "page"}}, 1));
  CSerializer out;
  out.WriteObject(1, *glyph);
  CSerializer in;
  // Attach returns false on success, hence ASSERT_FALSE.
  ASSERT_FALSE(in.Attach(out.Finish()));
  CClickWaitGlyph read(m_graphics, nullptr);
  ASSERT_TRUE(in.ReadObject(1, read));
  EXPECT_EQ(read.GetInfos(), glyph->GetInfos());
}

}  // namespace
}  // namespace velmora
