/*
 * Tests the functions that prepare one message layer's page for the backlog, and CBacklogPage's
 * serialized form. HasPrintedText decides whether a page is kept at all. CountOuterFontCloses
 * counts the font closes that match no open on the same page. SelectBacklogBlocks copies the
 * blocks to store, drops font blocks unless they are asked for and, with fonts kept, puts the
 * annotation on the print blocks.
 */
#include "text/backlog_page.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/serializer.h"

namespace velmora {
namespace {

// Only print blocks get a data string; every other block has a name and nothing else.
std::vector<CScriptBlock> Blocks(const std::vector<std::string>& names) {
  std::vector<CScriptBlock> blocks;
  for (const std::string& name : names) {
    CScriptBlock block(name, 1);
    if (name == "print") block.SetString("data", "text");
    blocks.push_back(block);
  }
  return blocks;
}

TEST(BacklogPage, OnlyPagesWithPrintedTextAreKept) {
  EXPECT_TRUE(HasPrintedText(Blocks({"font", "print", "rt"})));
  EXPECT_FALSE(HasPrintedText(Blocks({"font", "/font", "rt", "voice"})));
  EXPECT_FALSE(HasPrintedText({}));
}

TEST(BacklogPage, FontClosesOfEarlierPagesAreCounted) {
  struct Case {
    std::vector<std::string> blocks;
    int32_t outer;
  };
  // A /font counts only when no font opened earlier on the same page is still open: font, /font,
  // /font gives 1. Opens left unclosed count nothing, so font, font, /font gives 0.
  const std::vector<Case> cases = {
      {{"print"}, 0},
      {{"/font", "print"}, 1},
      {{"font", "/font", "print"}, 0},
      {{"font", "/font", "/font"}, 1},
      {{"/font", "font", "/font", "/font"}, 2},
      {{"font", "font", "/font"}, 0},
  };
  for (const Case& c : cases) {
    std::string names;
    for (const std::string& n : c.blocks) names += n + " ";
    EXPECT_EQ(CountOuterFontCloses(Blocks(c.blocks)), c.outer) << names;
  }
}

TEST(BacklogPage, FontBlocksAreKeptOnlyWithIncludeFont) {
  const auto recorded = Blocks({"fontinit", "font", "print", "/font", "rt", "ruby", "print", "/ruby"});
  // Without fonts, fontinit, font and /font are dropped, while ruby and its close stay.
  const auto without = SelectBacklogBlocks(recorded, false, "note");
  std::vector<std::string> names;
  for (const CScriptBlock& b : without) names.push_back(b.GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"print", "rt", "ruby", "print", "/ruby"}));

  // With fonts, all eight blocks are kept in order.
  const auto with = SelectBacklogBlocks(recorded, true, "note");
  ASSERT_EQ(with.size(), recorded.size());
  for (const CScriptBlock& block : with) {
    // Every print carries the annotation, nothing else does.
    EXPECT_EQ(block.GetString("annotation"), block.GetName() == "print" ? "note" : "")
        << block.GetName();
  }
  // The record itself is untouched.
  EXPECT_FALSE(recorded[2].Has("annotation"));
}

TEST(BacklogPage, RectangleAndAnnotationRoundTripButNotTheOffset) {
  CBacklogPage page;
  page.left = 10.5f;
  page.top = 20;
  page.right = 630;
  page.bottom = 140.25f;
  page.annotation = "chapter 1";
  page.offset = 77;
  CSerializer out;
  out.WriteObject(1, page);
  CSerializer in;
  ASSERT_FALSE(in.Attach(out.Finish()));
  CBacklogPage read;
  ASSERT_TRUE(in.ReadObject(1, read));
  EXPECT_EQ(read.left, 10.5f);
  EXPECT_EQ(read.top, 20);
  EXPECT_EQ(read.right, 630);
  EXPECT_EQ(read.bottom, 140.25f);
  EXPECT_EQ(read.annotation, "chapter 1");
  // offset is not part of the serialized form and reads back as 0.
  EXPECT_EQ(read.offset, 0);
  // The height counts both edges: 140.25 - 20 + 1 = 121.25.
  EXPECT_FLOAT_EQ(read.GetHeight(), 121.25f);
}

}  // namespace
}  // namespace velmora
