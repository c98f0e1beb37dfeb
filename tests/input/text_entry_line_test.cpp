/*
 * Tests for CTextEntryLine, driving it with typed text and key presses and then checking its bytes
 * and caret. Each table case starts a fresh line from a UTF-8 string, so the cases check that
 * caret moves and deletions step over whole multi-byte characters. A second test checks that a
 * pending composition stays out of the text until confirmed text ends it.
 */
#include "input/text_entry_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "input/key_codes.h"

namespace velmora {
namespace {

// Each step types text (a string) or presses a key (a code); the line must
// then hold `text` with the caret before byte `caret`.
struct TStep {
  std::string typed;
  // A nonzero key makes the step a key press and `typed` is ignored; zero means insert `typed`.
  int32_t key = 0;
};

TEST(TextEntryLineTest, EditsWholeCharactersAtTheCaret) {
  struct Case {
    const char* what;
    const char* start;
    std::vector<TStep> steps;
    const char* text;
    size_t caret;
  } cases[] = {
      {"typing appends", "", {{"a"}, {"b"}, {"", kKeyBackSpace}, {"c"}}, "ac", 2},
      {"Backspace removes a three-byte character",
       "a\xE5\xA4\xAA",
       {{"", kKeyBackSpace}},
       "a",
       1},
      {"Backspace removes a four-byte character", "\xF0\x9F\x98\x80", {{"", kKeyBackSpace}}, "", 0},
      {"Backspace at the start does nothing", "ab", {{"", kKeyHome}, {"", kKeyBackSpace}}, "ab", 0},
      {"Left steps over a whole character and typing inserts there",
       "\xE5\xA4\xAA\xE9\x83\x8E",
       {{"", kKeyLeft}, {"x"}},
       "\xE5\xA4\xAAx\xE9\x83\x8E",
       4},
      {"Home, Right and Delete", "\xE3\x81\x82" "bc", {{"", kKeyHome}, {"", kKeyRight}, {"", kKeyDelete}},
       "\xE3\x81\x82" "c", 3},
      {"End and Right at the end", "ab", {{"", kKeyHome}, {"", kKeyEnd}, {"", kKeyRight}}, "ab", 2},
      {"Delete at the end does nothing", "ab", {{"", kKeyDelete}}, "ab", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new line puts its caret at the end of the start text, so Backspace and Delete in the cases
    // act from there.
    CTextEntryLine line(c.start);
    for (const TStep& step : c.steps) {
      if (step.key != 0) {
        // OnKey returns true for every editing key used here, even when it changes nothing, as
        // with Backspace at byte 0.
        EXPECT_TRUE(line.OnKey(step.key));
      } else {
        line.Insert(step.typed);
      }
    }
    EXPECT_EQ(line.GetText(), c.text);
    EXPECT_EQ(line.GetCaret(), c.caret);
  }
}

TEST(TextEntryLineTest, ConfirmedTextEndsTheComposition) {
  CTextEntryLine line("a");
  line.SetComposition("\xE3\x81\x8B");
  EXPECT_EQ(line.GetText(), "a");
  EXPECT_EQ(line.GetComposition(), "\xE3\x81\x8B");
  line.Insert("\xE8\x9A\x8A");
  EXPECT_EQ(line.GetText(), "a\xE8\x9A\x8A");
  EXPECT_EQ(line.GetComposition(), "");
  // Enter is not an editing key, so OnKey reports it unhandled.
  EXPECT_FALSE(line.OnKey(kKeyEnter));
}

}  // namespace
}  // namespace velmora
