/*
 * Tests CBacklogPages, the list of stored backlog pages. Add takes a CBacklogPageSource holding
 * pointers to a layer's recorded blocks, its font stack at the start of the page and its
 * line-breaking block. It stores a copy only if the page printed text, and keeps at most 101
 * pages. Read runs inside an object scope the caller has opened; it replaces the pages only when
 * the whole serialized form is consistent, and otherwise leaves the list as it was.
 */
#include "text/backlog_pages.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "storage/serializer.h"

namespace velmora {
namespace {

CScriptBlock Print(const std::string& text) {
  CScriptBlock block("print", 1);
  block.SetString("data", text);
  return block;
}

CFontProperty Sized(int32_t size) {
  CFontProperty property;
  property.size = size;
  return property;
}

// One message layer's page record.
struct Record {
  std::vector<CScriptBlock> blocks;
  std::vector<CFontProperty> stack = {Sized(24)};
  // The start state of every stored page must carry this block's head value, "!".
  CScriptBlock prohibit{"prohibit", "head", "!", 3};
  // The source only points into the Record, so the Record must outlive the Add call.
  CBacklogPageSource Source() {
    CBacklogPageSource source;
    source.blocks = &blocks;
    source.start_stack = &stack;
    source.prohibit = &prohibit;
    // The rectangle is reversed on both axes, left greater than right and top greater than bottom,
    // to exercise normalisation.
    source.left = 600;
    source.top = 100;
    source.right = 20;
    source.bottom = 10;
    return source;
  }
};

TEST(BacklogPages, KeepsAtMost101PagesDroppingTheOldest) {
  CBacklogPages pages;
  // 102 adds is one more than the limit, so only the first page is dropped.
  for (int i = 0; i < 102; ++i) {
    Record record;
    record.blocks = {Print("page " + std::to_string(i))};
    ASSERT_TRUE(pages.Add(record.Source(), false, ""));
  }
  ASSERT_EQ(pages.GetCount(), 101u);
  // Index 0 is the oldest page kept.
  EXPECT_EQ(pages.GetBlocks(0)[0].GetString("data"), "page 1");
  EXPECT_EQ(pages.GetBlocks(100)[0].GetString("data"), "page 101");
}

TEST(BacklogPages, APageWithoutPrintIsNotStored) {
  CBacklogPages pages;
  Record record;
  record.blocks = {CScriptBlock("font", "size", "30", 1), CScriptBlock("rt", 2)};
  // Even with include_font set, a page of only font and rt blocks is refused and Add returns
  // false.
  EXPECT_FALSE(pages.Add(record.Source(), true, ""));
  EXPECT_TRUE(pages.IsEmpty());
}

TEST(BacklogPages, TheRectangleIsNormalised) {
  CBacklogPages pages;
  Record record;
  record.blocks = {Print("a")};
  pages.Add(record.Source(), false, "");
  const CBacklogPage& page = pages.GetPage(0);
  EXPECT_EQ(page.left, 20);
  EXPECT_EQ(page.right, 600);
  EXPECT_EQ(page.top, 10);
  EXPECT_EQ(page.bottom, 100);
}

TEST(BacklogPages, StartStateTakesTheEntriesThePageCloses) {
  struct Case {
    bool include_font;
    std::vector<std::string> font_blocks;  // before one print
    std::vector<int32_t> sizes;            // the start state's property sizes
  };
  // With include_font, the start state takes the top of the stack plus one more entry for each
  // /font that closes a font of an earlier page, capped at the stack size and kept in stack order.
  // With stack 24, 28, 30, one such close gives 28, 30. Without include_font, the start state is
  // empty.
  const std::vector<Case> cases = {
      {false, {"/font", "/font"}, {}},
      {true, {}, {30}},
      {true, {"/font"}, {28, 30}},
      {true, {"/font", "/font"}, {24, 28, 30}},
      // Deeper than the stack: all of it.
      {true, {"/font", "/font", "/font", "/font"}, {24, 28, 30}},
      // A /font that closes this page's own font takes nothing more.
      {true, {"font", "/font"}, {30}},
  };
  for (const Case& c : cases) {
    Record record;
    // Listed bottom to top, so 30 is the font in effect when the page starts.
    record.stack = {Sized(24), Sized(28), Sized(30)};
    for (const std::string& name : c.font_blocks) record.blocks.emplace_back(name, 1);
    record.blocks.push_back(Print("x"));
    CBacklogPages pages;
    ASSERT_TRUE(pages.Add(record.Source(), c.include_font, ""));
    std::vector<int32_t> sizes;
    for (const CFontProperty& p : pages.GetStartState(0).properties) sizes.push_back(p.size);
    EXPECT_EQ(sizes, c.sizes) << "includefont " << c.include_font << ", "
                              << c.font_blocks.size() << " font blocks";
    // The line-breaking blocks come along either way.
    EXPECT_EQ(pages.GetStartState(0).prohibit.GetString("head"), "!");
  }
}

// Wraps the pages as an object under key 1 and returns the finished body.
MemoryPtr Write(const CBacklogPages& pages) {
  CSerializer out;
  out.WriteObject(1, pages);
  return out.Finish();
}

CBacklogPages ThreePages() {
  CBacklogPages pages;
  for (int i = 0; i < 3; ++i) {
    Record record;
    // Each page gets a different stack so that start states of different pages can be told apart.
    record.stack = {Sized(20 + i)};
    // Shift_JIS text ("あ" and "ア") survives byte for byte.
    record.blocks = {CScriptBlock("font", "size", "40", 1), Print("\x82\xA0\x83\x41"),
                     CScriptBlock("rt", 3)};
    // include_font keeps the font block, so the print is the second block and carries the
    // annotation.
    pages.Add(record.Source(), true, "note " + std::to_string(i));
  }
  return pages;
}

TEST(BacklogPages, SerializedFormRoundTrips) {
  const CBacklogPages written = ThreePages();
  CSerializer in;
  ASSERT_FALSE(in.Attach(Write(written)));
  CBacklogPages read;
  // The caller opens the object scope itself, and Read works inside it.
  ASSERT_TRUE(in.BeginReadObject(1));
  ASSERT_TRUE(read.Read(in));
  in.EndReadObject();
  ASSERT_EQ(read.GetCount(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read.GetPage(i).annotation, written.GetPage(i).annotation);
    // The stored value is the normalised right edge, not the 20 given in the source.
    EXPECT_EQ(read.GetPage(i).right, 600);
    EXPECT_EQ(read.GetBlocks(i), written.GetBlocks(i));
    EXPECT_EQ(read.GetStartState(i).properties, written.GetStartState(i).properties);
    EXPECT_EQ(read.GetStartState(i).prohibit, written.GetStartState(i).prohibit);
  }
  EXPECT_EQ(read.GetBlocks(2)[1].GetString("data"), "\x82\xA0\x83\x41");
  EXPECT_EQ(read.GetBlocks(2)[1].GetString("annotation"), "note 2");
}

TEST(BacklogPages, DamagedDataLeavesThePagesAsTheyWere) {
  const MemoryPtr good = Write(ThreePages());
  const std::vector<uint8_t> bytes(good->GetData(), good->GetData() + good->GetLength());
  // Cuts and single-byte corruptions all through the body: never a crash.
  std::vector<std::vector<uint8_t>> damaged;
  // Cuts the body at every seventh length from 0, which includes the empty body.
  for (size_t cut = 0; cut < bytes.size(); cut += 7) {
    damaged.emplace_back(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
  }
  for (size_t at = 0; at < bytes.size(); at += 3) {
    std::vector<uint8_t> copy = bytes;
    copy[at] ^= 0xFF;
    damaged.push_back(std::move(copy));
  }
  for (const std::vector<uint8_t>& data : damaged) {
    CBacklogPages pages;
    Record record;
    record.blocks = {Print("kept")};
    pages.Add(record.Source(), false, "");
    CSerializer in;
    // Attach returns true when it refuses a body, and such a body has nothing to read.
    if (in.Attach(std::make_shared<CMemory>(data.data(), static_cast<int32_t>(data.size())))) {
      continue;
    }
    if (in.BeginReadObject(1)) {
      // The result of Read is ignored; only the state it leaves behind is checked.
      pages.Read(in);
      in.EndReadObject();
    }
    // Either the old page is still there or three whole pages were read.
    if (pages.GetCount() == 1) {
      EXPECT_EQ(pages.GetBlocks(0)[0].GetString("data"), "kept");
    } else {
      ASSERT_EQ(pages.GetCount(), 3u);
      for (size_t i = 0; i < 3; ++i) EXPECT_FALSE(pages.GetBlocks(i).empty());
    }
  }
}

TEST(BacklogPages, MismatchedListsAreRefused) {
  // Two pages but one block list.
  CSerializer out;
  // The form is written by hand: two pages under key 1 but a count of 1 under key 2, then one
  // empty list under key 0 and a zero count under key 3.
  out.BeginObject(1);
  out.WriteCount(1, 2);
  out.WriteObject(0, CBacklogPage());
  out.WriteObject(0, CBacklogPage());
  out.WriteCount(2, 1);
  out.WriteCount(0, 0);
  out.WriteCount(3, 0);
  out.EndObject();
  CSerializer in;
  ASSERT_FALSE(in.Attach(out.Finish()));
  ASSERT_TRUE(in.BeginReadObject(1));
  CBacklogPages pages;
  // Read refuses the mismatch and stores nothing.
  EXPECT_FALSE(pages.Read(in));
  EXPECT_TRUE(pages.IsEmpty());
}

}  // namespace
}  // namespace velmora
