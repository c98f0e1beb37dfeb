// Text layout: where units break into lines and where blocks and
// characters stand, with the box test font (full-width characters 10 wide,
// ASCII 5, lines 15 high).
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "text_fixture.h"

namespace velmora {
namespace {

struct CLayoutCase {
  const char* name;
  const char* text;
  float width;
  int32_t align = kAlignLeft;
  bool hung = true;
  const char* expected = "";
};

class LayoutTable : public TextLayerTest, public ::testing::WithParamInterface<CLayoutCase> {};

TEST_P(LayoutTable, BreaksAndPlaces) {
  const CLayoutCase& c = GetParam();
  auto layer = MakeLayer(c.width);
  layer->GetProperty().align = c.align;
  layer->GetProperty().hung = c.hung;
  ASSERT_GE(layer->AddText(c.text), 0);
  layer->Layout();
  EXPECT_EQ(Describe(*layer), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layout, LayoutTable,
    ::testing::Values(
        // 。 may not start a line: it hangs past the margin, or pulls う down.
        CLayoutCase{"hanging", "あいう。", 30, kAlignLeft, true, "あ@0 い@10 う@20 。@30"},
        CLayoutCase{"pulled", "あいう。", 30, kAlignLeft, false, "あ@0 い@10 | う@0 。@10"},
        // 「 may not end a line: it goes down with the next character.
        CLayoutCase{"opening bracket", "あい「う", 30, kAlignLeft, true, "あ@0 い@10 | 「@0 う@10"},
        // Directly after a line feed the rules do not apply.
        CLayoutCase{"after line feed", "あ\n。い", 30, kAlignLeft, true, "あ@0 | 。@0 い@10"},
        // ASCII letters form one word; a word that does not fit goes down whole.
        CLayoutCase{"words", "ab cd", 12, kAlignLeft, true, "ab@0 |  @0 | cd@0"},
        CLayoutCase{"center", "あい", 40, kAlignCenter, true, "あ@10 い@20"},
        CLayoutCase{"right", "あい", 40, kAlignRight, true, "あ@20 い@30"},
        CLayoutCase{"equalize", "あいう", 40, kAlignEqualize, true, "あ@0 い@15 う@30"},
        CLayoutCase{"equalize one block", "あ", 40, kAlignEqualize, true, "あ@0"},
        CLayoutCase{"wraps each line", "あいうえお", 20, kAlignRight, true,
                    "あ@0 い@10 | う@0 え@10 | お@10"}),
    [](const auto& test_info) {
      std::string name = test_info.param.name;
      for (char& ch : name) {
        if (ch == ' ') ch = '_';
      }
      return name;
    });

TEST_F(TextLayerTest, ShiftJisTextBreaksByTheSameRules) {
  auto layer = MakeLayer(30, 480, kEncodingShiftJis);
  ASSERT_GE(layer->AddText(Utf8ToShiftJis("あい「う。")), 0);
  layer->Layout();
  EXPECT_EQ(Describe(*layer, kEncodingShiftJis), "あ@0 い@10 | 「@0 う@10 。@20");
}

TEST_F(TextLayerTest, IndentAfterAnOpeningBracketHoldsUntilItCloses) {
  auto layer = MakeLayer(30);
  layer->SetIndent({{"「", "」"}}, 0, false);
  ASSERT_GE(layer->AddText("「あいう」えおかき"), 0);
  layer->Layout();
  // The second line starts after 「; after 」 new lines start at 0 again.
  EXPECT_EQ(Describe(*layer), "「@0 あ@10 い@20 | _@0 う@10 」@20 | え@0 お@10 か@20 | き@0");
}

TEST_F(TextLayerTest, IndentLimitAndNesting) {
  // With a limit of 1, a bracket after the first character opens no indent.
  auto limited = MakeLayer(30);
  limited->SetIndent({{"「", "」"}}, 1, false);
  ASSERT_GE(limited->AddText("あい「うえ"), 0);
  limited->Layout();
  EXPECT_EQ(Describe(*limited), "あ@0 い@10 | 「@0 う@10 え@20");
  // Without nesting the inner bracket indents nothing more.
  auto flat = MakeLayer(40);
  flat->SetIndent({{"「", "」"}, {"『", "』"}}, 0, false);
  ASSERT_GE(flat->AddText("「『あいうえ"), 0);
  flat->Layout();
  EXPECT_EQ(Describe(*flat), "「@0 『@10 あ@20 い@30 | _@0 う@10 え@20");
}

TEST_F(TextLayerTest, AUnitWiderThanTheAreaIsRefusedAndNothingChanges) {
  auto layer = MakeLayer(20);
  ASSERT_GE(layer->AddText("あ"), 0);
  size_t rest = 99;
  EXPECT_EQ(layer->AddText("abcdefgh", rest), kTextTooWide);
  EXPECT_EQ(rest, 0u);
  EXPECT_EQ(layer->GetCharCount(), 1);
  layer->Layout();
  EXPECT_EQ(Describe(*layer), "あ@0");
}

TEST_F(TextLayerTest, OverflowStopsAtTheFirstUnitThatDoesNotFit) {
  auto layer = MakeLayer(20, 30);  // two lines of 15
  size_t rest = 0;
  const std::string text = "あいうえお";
  EXPECT_EQ(layer->AddText(text, rest), kTextOverflow);
  EXPECT_EQ(text.substr(rest), "お");
  EXPECT_EQ(layer->GetCharCount(), 4);
  layer->Layout();
  EXPECT_EQ(Describe(*layer), "あ@0 い@10 | う@0 え@10");
  // A bracket kept for the next line is not lost when that line cannot be made.
  auto kept = MakeLayer(30, 15);
  EXPECT_EQ(kept->AddText("あい「う", rest), kTextOverflow);
  kept->Layout();
  EXPECT_EQ(Describe(*kept), "あ@0 い@10 「@20");
}

TEST_F(TextLayerTest, EmptyLinesTakeAFullLineHeight) {
  auto layer = MakeLayer(100);
  ASSERT_GE(layer->AddText("あ\n\nい"), 0);
  layer->Layout();
  const auto& lines = layer->GetLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_FLOAT_EQ(lines[1]->GetTop(), 15);
  EXPECT_FLOAT_EQ(lines[2]->GetTop(), 30);
  // rt with omitblankline does not start a second empty line.
  layer->NewLine(true);
  layer->NewLine(true);
  EXPECT_EQ(layer->GetLines().size(), 4u);
}

TEST_F(TextLayerTest, WordPartsFormUnbreakableUnits) {
  auto plain = MakeLayer(25);
  ASSERT_GE(plain->AddText("うあい"), 0);
  plain->Layout();
  EXPECT_EQ(Describe(*plain), "う@0 あ@10 | い@0");
  auto parts = MakeLayer(25);
  parts->SetWordParts({"あ", "い"});
  ASSERT_GE(parts->AddText("うあい"), 0);
  parts->Layout();
  EXPECT_EQ(Describe(*parts), "う@0 | あい@0");
}

TEST_F(TextLayerTest, RubySpreadsTheNarrowerRow) {
  struct CRubyCase {
    const char* base;
    const char* ruby;
    float width;
    std::vector<float> base_x;
    std::vector<float> ruby_x;
  };
  const CRubyCase cases[] = {
      // Ruby wider than its base: equal gaps before, between and after the base.
      {"漢字", "かんじよみ", 25, {5.0f / 3, 5.0f / 3 * 2 + 10}, {0, 5, 10, 15, 20}},
      // Base wider: the ruby is spread instead.
      {"漢字", "か", 20, {0, 10}, {7.5f}},
      {"漢", "かな", 10, {0}, {0, 5}},
  };
  for (const CRubyCase& c : cases) {
    SCOPED_TRACE(c.ruby);
    auto layer = MakeLayer(100);
    ASSERT_GE(layer->AddBlock(c.base, c.ruby), 0);
    const auto& block = layer->GetLines()[0]->GetBlocks()[0];
    EXPECT_FLOAT_EQ(block->GetBlockWidth(), c.width);
    ASSERT_EQ(block->GetBaseChars().size(), c.base_x.size());
    ASSERT_EQ(block->GetRubyChars().size(), c.ruby_x.size());
    for (size_t i = 0; i < c.base_x.size(); ++i) {
      EXPECT_FLOAT_EQ(block->GetBaseChars()[i]->GetX(), c.base_x[i]);
      EXPECT_FLOAT_EQ(block->GetBaseChars()[i]->GetY(), 5);  // under the ruby band
    }
    for (size_t i = 0; i < c.ruby_x.size(); ++i) {
      EXPECT_FLOAT_EQ(block->GetRubyChars()[i]->GetX(), c.ruby_x[i]);
      EXPECT_FLOAT_EQ(block->GetRubyChars()[i]->GetY(), 0);
    }
  }
}

TEST_F(TextLayerTest, UnknownFaceGivesBlocksWithoutCharacters) {
  auto layer = MakeLayer(100);
  layer->GetProperty().face = "nothing";
  EXPECT_EQ(layer->AddText("あい"), 0);
  // Later blocks of the same face stay empty too; a known face works again.
  EXPECT_EQ(layer->AddText("う"), 0);
  layer->GetProperty().face = "box";
  EXPECT_EQ(layer->AddText("え"), 1);
}

TEST_F(TextLayerTest, AnchorCenterPutsTheWholeTextAnchorInTheMiddle) {
  auto layer = MakeLayer(100);
  ASSERT_GE(layer->AddText("あいう\nあ"), 0);
  layer->Layout();
  EXPECT_FLOAT_EQ(layer->GetProperty().entireanchorx, 15);  // half the widest line
  EXPECT_FLOAT_EQ(layer->GetProperty().entireanchory, 15);  // half of two lines
  layer->GetProperty().align = kAlignRight;
  layer->Layout();
  EXPECT_FLOAT_EQ(layer->GetProperty().entireanchorx, 85);
  // A block's own anchor is that point in the block's coordinates.
  const auto& second = layer->GetLines()[1]->GetBlocks()[0];
  EXPECT_FLOAT_EQ(second->GetAnchorX(), 85 - second->GetX());
  EXPECT_FLOAT_EQ(second->GetAnchorY(), 0);
}

// Hanging punctuation in both charsets: a character that may not start a
// line hangs past the margin, on the last line of the area too, and the
// next line starts only when the next character needs it.
struct CHangCase {
  const char* name;
  const char* text;  // UTF-8; "\n" is a line feed
  float width;
  float height;
  bool indent;
  const char* expected;
  size_t lines;  // lines the layer holds, the current one included
};

class HangingTable : public TextLayerTest,
                     public ::testing::WithParamInterface<std::tuple<CHangCase, int32_t>> {};

TEST_P(HangingTable, HangsWithoutEmptyLines) {
  const auto& [c, charset] = GetParam();
  const auto text = [charset = charset](const char* utf8) {
    return charset == kEncodingUtf8 ? std::string(utf8) : Utf8ToShiftJis(utf8);
  };
  auto layer = MakeLayer(c.width, c.height, charset);
  if (c.indent) layer->SetIndent({{text("「"), text("」")}}, 0, false);
  ASSERT_GE(layer->AddText(text(c.text)), 0);
  layer->Layout();
  EXPECT_EQ(Describe(*layer, charset), c.expected);
  EXPECT_EQ(layer->GetLines().size(), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Hanging, HangingTable,
    ::testing::Combine(
        ::testing::Values(
            CHangCase{"next_character", "あいう。え", 30, 480, false,
                      "あ@0 い@10 う@20 。@30 | え@0", 2},
            CHangCase{"at_the_end", "あいう。", 30, 480, false, "あ@0 い@10 う@20 。@30", 1},
            CHangCase{"before_a_line_feed", "あいう。\nえ", 30, 480, false,
                      "あ@0 い@10 う@20 。@30 | え@0", 2},
            // The hanging 」 ends the indent: the next line is not indented.
            CHangCase{"closing_bracket", "「あい」う", 30, 480, true,
                      "「@0 あ@10 い@20 」@30 | う@0", 2},
            // On the last line of the area it hangs instead of overflowing.
            CHangCase{"last_line", "あいう。", 30, 15, false, "あ@0 い@10 う@20 。@30", 1},
            CHangCase{"last_line_bracket", "「あい」", 30, 15, true, "「@0 あ@10 い@20 」@30", 1},
            // One character hangs; a second one pulls the last one down.
            CHangCase{"two_closers", "あいう。」", 30, 480, false, "あ@0 い@10 | う@0 。@10 」@20",
                      2}),
        ::testing::Values(kEncodingUtf8, kEncodingShiftJis)),
    [](const auto& test_info) {
      return std::string(std::get<0>(test_info.param).name) +
             (std::get<1>(test_info.param) == kEncodingUtf8 ? "_Utf8" : "_ShiftJis");
    });

// The homing click-wait glyph after a hanging character goes under the start
// of its line, as after any full line, not onto an empty line of its own.
TEST_F(TextLayerTest, TheGlyphAfterAHangingCharacterStartsNoLine) {
  auto layer = MakeLayer(30);
  ASSERT_GE(layer->AddText("あいう。"), 0);
  auto glyph = std::make_shared<CTextOneBlock>();
  layer->SetGlyph(glyph);
  ASSERT_EQ(layer->GetLines().size(), 1u);
  const auto& first = layer->GetLines()[0]->GetBlocks().front();
  EXPECT_EQ(first->GetAttached(), glyph);
  EXPECT_FLOAT_EQ(glyph->GetLeft(), 0);
  EXPECT_FLOAT_EQ(glyph->GetTop(), 15);
}

}  // namespace
}  // namespace velmora
