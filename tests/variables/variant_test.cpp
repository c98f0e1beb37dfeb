/*
 * Tests CVariant, a cell holding either a 32-bit integer or text, read as either kind. A fresh
 * cell is the integer 0, and integers format as plain decimal. Text parses into a number
 * leniently, while IsNumber judges the text's exact shape and EqualsNumber depends on it. Each
 * assignment drops the cached form of the other kind.
 */
#include "variables/variant.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace velmora {
namespace {

TEST(Variant, FreshCellIsTheNumberZero) {
  const CVariant cell;
  EXPECT_FALSE(cell.IsString());
  EXPECT_EQ(cell.GetInt(), 0);
  EXPECT_EQ(cell.GetString(), "0");
}

// Leading blanks are skipped, a sign is taken and parsing stops at the first invalid character.
// Values wrap as unsigned 32-bit: 4294967295 gives -1 and 2147483648 gives INT32_MIN. Larger
// values saturate to 4294967295, so they give -1. A minus negates modulo 2^32, so -4294967295
// gives 1, while -4294967296 saturates first and gives -1. "09" is decimal.
TEST(Variant, TextReadsAsNumber) {
  struct Case {
    const char* text;
    int32_t number;
  };
  const Case cases[] = {
      {"0x1F", 31},
      {"0X1f", 31},
      {"-5", -5},
      {"+7", 7},
      {"  42", 42},
      {"\t\n-3", -3},
      {"12abc", 12},
      {"abc", 0},
      {"", 0},
      {"4294967295", -1},
      {"4294967296", -1},
      {"99999999999999999999", -1},
      {"2147483648", INT32_MIN},
      {"-4294967295", 1},
      {"-4294967296", -1},
      {"09", 9},
      {"0x", 0},
      {"0xg", 0},
      {"0xFFFFFFFF", -1},
      {"0x1_0", 1},
      // Only a leading "0x" selects hexadecimal; with a sign or a blank in front
      // the text is decimal and stops at the "x".
      {"-0x10", 0},
      {" 0x10", 0},
  };
  for (const Case& c : cases) {
    CVariant cell;
    cell.SetString(c.text);
    EXPECT_EQ(cell.GetInt(), c.number) << '"' << c.text << '"';
    // Reading a text as a number does not change the cell's kind.
    EXPECT_TRUE(cell.IsString()) << c.text;
  }
}

// IsNumber accepts an optional '-' followed by digits, or "0x" followed by hex digits, and zero
// digits still count ("-", "0x"). A plus sign, blanks, a decimal point or trailing characters fail
// it, although GetInt accepts them. An integer cell counts as a number.
TEST(Variant, IsNumberFollowsTheTextShape) {
  struct Case {
    const char* text;
    bool number;
  };
  const Case cases[] = {
      {"123", true}, {"-123", true}, {"-", true},    {"0x", true},   {"0xAbC9", true},
      {"", false},   {"+1", false},  {" 1", false},  {"1.5", false}, {"0x-1", false},
      {"1-", false}, {"--1", false}, {"0xg", false}, {"12a", false}, {"\x82\xA0", false},
  };
  for (const Case& c : cases) {
    CVariant cell;
    cell.SetString(c.text);
    EXPECT_EQ(cell.IsNumber(), c.number) << '"' << c.text << '"';
  }
  CVariant number;
  number.SetInt(-1);
  EXPECT_TRUE(number.IsNumber());
}

TEST(Variant, NumberFormatsAsDecimal) {
  for (const int32_t n : {0, 7, -12, INT32_MAX, INT32_MIN}) {
    CVariant cell;
    cell.SetInt(n);
    EXPECT_EQ(cell.GetString(), std::to_string(n));
  }
}

// Each Set replaces the value and drops the cached form, so reading after SetString("8") gives 8,
// not the earlier 5. A copy keeps its own value and cache.
TEST(Variant, AssignmentInvalidatesTheCachedForm) {
  CVariant cell;
  cell.SetString("5");
  EXPECT_EQ(cell.GetInt(), 5);
  cell.SetString("8");
  EXPECT_EQ(cell.GetInt(), 8);
  cell.SetInt(3);
  EXPECT_EQ(cell.GetString(), "3");
  EXPECT_FALSE(cell.IsString());
  cell.SetInt(-40);
  EXPECT_EQ(cell.GetString(), "-40");
  cell.SetString(cell.GetString() + "1");
  EXPECT_EQ(cell.GetInt(), -401);
  // Copies carry the cache along and stay independent.
  CVariant copy = cell;
  cell.SetString("x");
  EXPECT_EQ(copy.GetInt(), -401);
  EXPECT_EQ(copy.GetString(), "-401");
}

// EqualsNumber compares only when the text passes IsNumber. So "5abc" and "" fail against 5 and 0,
// although GetInt reads them as those numbers.
TEST(Variant, EqualsNumberNeedsANumericText) {
  CVariant cell;
  cell.SetString("5");
  EXPECT_TRUE(cell.EqualsNumber(5));
  EXPECT_FALSE(cell.EqualsNumber(6));
  cell.SetString("5abc");  // reads as 5 but is no number
  EXPECT_FALSE(cell.EqualsNumber(5));
  cell.SetString("");
  EXPECT_FALSE(cell.EqualsNumber(0));
  cell.SetInt(0);
  EXPECT_TRUE(cell.EqualsNumber(0));
}

}  // namespace
}  // namespace velmora
