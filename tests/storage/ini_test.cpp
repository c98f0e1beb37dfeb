/*
 * Checks CIni, which parses INI text into sections of key and value strings. The encoding given at
 * construction decides which byte pairs form one character, so a Shift_JIS trail byte is never
 * mistaken for a bracket, escape or line end. Find returns a pointer to a stored value, or null
 * when the section or key is absent. The typed getters build on the stored strings and fall back
 * to a caller's default.
 */
#include "storage/ini.h"

#include <gtest/gtest.h>

#include "storage/encoding.h"

namespace velmora {
namespace {

// One parse input, the lookup to try on it, and the expected value.
struct IniCase {
  const char* name;
  std::string text;
  std::string section;
  std::string key;
  const char* expected;  // null: the key must be absent
};

// These cases pin the parsing rules. Keys and values lose surrounding spaces, tabs and carriage
// returns, while section names keep their spaces. A semicolon starts a comment only at the
// beginning of a line. Backslash escapes are decoded in keys and section names but kept in values.
// A line without '=' runs on into the next line's key. A repeated section appends to the earlier
// one, a repeated key replaces its value, and lookups are case-sensitive.
TEST(Ini, ParsesSectionsKeysAndValues) {
  const IniCase cases[] = {
      {"plain", "[WINDOWS]\nWIDTH=1280\n", "WINDOWS", "WIDTH", "1280"},
      {"trimmed key and value", "[s]\n  k \t=  v v \r\n", "s", "k", "v v"},
      {"value at end without line feed", "[s]\nk=v", "s", "k", "v"},
      {"before first section", "k=v\n[s]\n", "", "k", "v"},
      {"section name not trimmed", "[ s ]\nk=v\n", " s ", "k", "v"},
      {"comment line", "[s]\n;k=v\nk2=1\n", "s", "k", nullptr},
      {"semicolon inside value", "[s]\nk=a;b\n", "s", "k", "a;b"},
      {"value keeps escapes", "[s]\nk=a\\b\n", "s", "k", "a\\b"},
      {"escaped equals in key", "[s]\na\\=b=c\n", "s", "a=b", "c"},
      {"escaped bracket in section", "[a\\]b]\nk=v\n", "a]b", "k", "v"},
      {"key without equals runs on", "[s]\nab\ncd=v\n", "s", "ab\ncd", "v"},
      {"repeated key replaces", "[s]\nk=1\nk=2\n", "s", "k", "2"},
      {"repeated section adds", "[s]\na=1\n[t]\n[s]\nb=2\n", "s", "a", "1"},
      {"case-sensitive", "[s]\nKey=1\n", "s", "key", nullptr},
      {"empty value present", "[s]\nk=\n", "s", "k", ""},
      {"pending key at end", "[s]\nk", "s", "k", ""},
      {"carriage returns dropped", "[s\r]\r\nk\r=v\r\n", "s", "k", "v"},
  };
  for (const IniCase& c : cases) {
    CIni ini(kEncodingUtf8);
    ini.Parse(c.text);
    const std::string* value = ini.Find(c.section, c.key);
    if (c.expected == nullptr) {
      EXPECT_EQ(value, nullptr) << c.name;
    } else {
      ASSERT_NE(value, nullptr) << c.name;
      EXPECT_EQ(*value, c.expected) << c.name;
    }
  }
}

TEST(Ini, TwoByteCharactersAreOneUnit) {
  // Shift_JIS "表" is 0x95 0x5C: its trail byte must not escape the "]".
  CIni sjis(kEncodingShiftJis);
  sjis.Parse("[\x95\x5C]\nk=\x95\x5C\n;\x95\nx=1\n");
  EXPECT_EQ(sjis.GetString("\x95\x5C", "k"), "\x95\x5C");
  // Inside the comment the lead byte 0x95 swallows the line feed after it,
  // so the comment runs on over the next line.
  EXPECT_EQ(sjis.Find("\x95\x5C", "x"), nullptr);
  // A lone lead byte at the very end is kept, never read past.
  CIni tail(kEncodingShiftJis);
  // The length 8 is given explicitly so that the view ends right after the lone lead byte 0x95.
  tail.Parse(std::string_view("[s]\nk=a\x95", 8));
  EXPECT_EQ(tail.GetString("s", "k"), "a\x95");
  CIni utf8(kEncodingUtf8);
  utf8.Parse("[\xE3\x81\x82]\n\xE3\x81\x84=\xE3\x81\x86\n");
  EXPECT_EQ(utf8.GetString("\xE3\x81\x82", "\xE3\x81\x84"), "\xE3\x81\x86");
}

// GetInt reads leading digits ("12px" gives 12) and skips a space before the sign. It clamps
// overflow to INT32_MAX and gives 0 for text with no number; only an absent or empty value takes
// the default. GetBool follows the same reading, where a nonzero number is true and "abc" reads as
// 0 and so false. GetString returns a stored empty value rather than the default.
TEST(Ini, TypedGettersUseDefaultsForAbsentOrEmpty) {
  CIni ini(kEncodingUtf8);
  ini.Parse("[s]\nn=12px\nneg= -7\nz=0\ne=\nw=abc\nbig=99999999999\n");
  EXPECT_EQ(ini.GetInt("s", "n", 5), 12);
  EXPECT_EQ(ini.GetInt("s", "neg", 5), -7);
  EXPECT_EQ(ini.GetInt("s", "e", 5), 5);
  EXPECT_EQ(ini.GetInt("s", "w", 5), 0);
  EXPECT_EQ(ini.GetInt("s", "missing", 5), 5);
  EXPECT_EQ(ini.GetInt("t", "n", 5), 5);
  EXPECT_EQ(ini.GetInt("s", "big", 5), INT32_MAX);
  EXPECT_TRUE(ini.GetBool("s", "n", false));
  EXPECT_FALSE(ini.GetBool("s", "z", true));
  EXPECT_TRUE(ini.GetBool("s", "e", true));
  EXPECT_FALSE(ini.GetBool("s", "w", true));
  EXPECT_EQ(ini.GetString("s", "e", "d"), "");
  EXPECT_EQ(ini.GetString("s", "missing", "d"), "d");
  EXPECT_EQ(ini.GetString("s", "missing"), "");
}

}  // namespace
}  // namespace velmora
