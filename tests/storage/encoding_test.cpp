#include "storage/encoding.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(Encoding, ShiftJisUsesCodePage932Mappings) {
  // The two code points where code page 932 differs from plain JIS X 0208.
  EXPECT_EQ(ShiftJisToUtf16("\x81\x60"), u"\uFF5E");
  EXPECT_EQ(ShiftJisToUtf16("\x81\x5F"), u"\uFF3C");
  EXPECT_EQ(Utf16ToShiftJis(u"\uFF5E"), "\x81\x60");
  // NEC special characters and IBM extensions exist only in code page 932.
  EXPECT_EQ(ShiftJisToUtf8("\x87\x40"), "\xE2\x91\xA0");  // circled digit one
}

TEST(Encoding, RoundTripsJapaneseText) {
  const std::string utf8 =
      "\xE3\x81\x82\xE3\x81\x84 abc \xE6\xBC\xA2\xE5\xAD\x97";  // あい abc 漢字
  const std::string sjis = Utf8ToShiftJis(utf8);
  EXPECT_EQ(sjis, "\x82\xA0\x82\xA2 abc \x8A\xBF\x8E\x9A");
  EXPECT_EQ(ShiftJisToUtf8(sjis), utf8);
  EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(utf8)), utf8);
  EXPECT_EQ(ShiftJisToUtf16("\x95\x5C"), u"\u8868");  // trail byte 0x5C ("表")
}

TEST(Encoding, EmptyAndAsciiPassThrough) {
  EXPECT_EQ(ShiftJisToUtf8(""), "");
  EXPECT_EQ(Utf8ToUtf16(""), u"");
  const std::string ascii = "[tag name=\"a\\b\"] ;x";
  EXPECT_EQ(ShiftJisToUtf8(ascii), ascii);
  EXPECT_EQ(Utf8ToShiftJis(ascii), ascii);
  for (const char* enc : {"sjis", "euc", "jis", "utf8"}) {
    EXPECT_EQ(ConvertEncoding(ascii, "utf8", enc), ascii) << enc;
  }
}

TEST(Encoding, BadInputIsReplacedNotDropped) {
  // A lone lead byte at the end, an invalid UTF-8 byte, an unmappable character.
  EXPECT_EQ(ShiftJisToUtf8("a\x82"), "a\xEF\xBF\xBD");
  EXPECT_EQ(Utf8ToUtf16("a\xFF"
                        "b"),
            u"a\uFFFDb");
  EXPECT_EQ(Utf8ToShiftJis("x\xF0\x9F\x98\x80y"), "x?y");  // emoji has no CP932 code
  EXPECT_EQ(Utf16ToUtf8(std::u16string(1, u'\xD800')), "\xEF\xBF\xBD");
}

struct ConvertCase {
  const char* from;
  const char* to;
  std::string input;
  std::string expected;
};

TEST(Encoding, ConvertsBetweenNamedEncodings) {
  const std::string utf8 = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";  // 日本語
  const std::string sjis = "\x93\xFA\x96\x7B\x8C\xEA";
  const std::string euc = "\xC6\xFC\xCB\xDC\xB8\xEC";
  const std::string jis = "\x1B$BF|K\\8l\x1B(B";
  const ConvertCase cases[] = {
      {"utf8", "sjis", utf8, sjis},    {"sjis", "utf8", sjis, utf8}, {"utf8", "euc", utf8, euc},
      {"euc", "utf8", euc, utf8},      {"utf8", "jis", utf8, jis},   {"jis", "sjis", jis, sjis},
      {"", "utf8", sjis, utf8},        {"?", "utf8", euc, utf8},     {"", "sjis", jis, sjis},
      {"sjis", "unknown", sjis, sjis},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertEncoding(c.input, c.from, c.to), c.expected) << c.from << "->" << c.to;
  }
}

TEST(Encoding, UnmappableCharacterBecomesOneQuestionMarkInEveryTarget) {
  // Trail bytes "@", "[", "\" and "]" must never come out as script syntax.
  const ConvertCase cases[] = {
      {"sjis", "jis", "a\x87\x40z", "a?z"},        // circled digit one: not in ISO-2022-JP
      {"sjis", "jis", "\x87\x5B\x87\x5D", "??"},
      {"sjis", "euc", "\x85\x5C", "?"},            // a row code page 932 leaves empty
      {"sjis", "utf8", "\x85\x40!", "\xEF\xBF\xBD!"},
      {"utf8", "euc", "x\xF0\x9F\x98\x80y", "x?y"},  // emoji
      {"utf8", "jis", "\xED\x95\x9C", "?"},          // hangul
      // The shift state is closed before the "?" and opened again after it.
      {"utf8", "jis", "\xE6\x97\xA5\xED\x95\x9C\xE6\x9C\xAC",
       "\x1B$BF|\x1B(B?\x1B$BK\\\x1B(B"},
      {"utf8", "sjis", "\xF0\x9F\x98\x80", "?"},
      {"euc", "sjis", "\xA4\xB3\xA4", "\x82\xB1?"},  // cut off at the end
      {"jis", "utf8", "\x1B$B\x29\x21\x1B(B@", "\xEF\xBF\xBD@"},  // an empty row
      {"jis", "utf8", "\x1B$B\x30\x1B(B@", "\xEF\xBF\xBD@"},      // half a character
      {"jis", "utf8", "\x1B(I\x31\x1B(B", "\xEF\xBD\xB1"},  // half-width kana
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ConvertEncoding(c.input, c.from, c.to), c.expected) << c.from << "->" << c.to;
  }
  EXPECT_EQ(ShiftJisToUtf16("\x85\x5C"), u"\uFFFD");
  EXPECT_EQ(ShiftJisToUtf8("\x85\x5B"), "\xEF\xBF\xBD");
}

TEST(Encoding, DetectionAcceptsACutCharacterOnlyAtTheWindowEdge) {
  const std::string nihon = "\xE6\x97\xA5\xE6\x9C\xAC";  // UTF-8, two characters
  // The UTF-8 text cut inside its last character reads as complete Shift_JIS.
  EXPECT_EQ(DetectEncoding(nihon.substr(0, 5)), "sjis");
  // Cut in the same way by the 8192-byte window, it is still UTF-8.
  std::string longer(8190, 'a');
  longer += nihon;
  EXPECT_EQ(DetectEncoding(longer), "utf8");
  // An EUC-JP character cut at the true end does not make the text EUC-JP.
  EXPECT_EQ(DetectEncoding("\xA4\xB3\xA4"), "sjis");
  EXPECT_EQ(DetectEncoding(std::string(8191, 'a') + "\xA4\xB3\xA4\xB3"), "euc");
}

TEST(Encoding, EveryConverterTheEngineNeedsIsPresent) {
  // A missing one is reported at start-up by name; this machine has them all.
  EXPECT_TRUE(MissingTextConverters().empty()) << MissingTextConverters().front();
}

TEST(Encoding, DetectsTheFourEncodings) {
  EXPECT_EQ(DetectEncoding("plain"), "utf8");
  EXPECT_EQ(DetectEncoding("\xE6\x97\xA5\xE6\x9C\xAC"), "utf8");
  EXPECT_EQ(DetectEncoding("\x93\xFA\x96\x7B\x8C\xEA\x82\xC5\x82\xB7"), "sjis");
  EXPECT_EQ(DetectEncoding("\xA4\xB3\xA4\xEC\xA4\xCF\xC6\xFC\xCB\xDC\xB8\xEC"), "euc");
  EXPECT_EQ(DetectEncoding("\x1B$BF|K\\8l\x1B(B"), "jis");
}

TEST(Encoding, CharacterLengthFollowsLeadByteRules) {
  EXPECT_EQ(CharacterLength(kEncodingShiftJis, 0x95), 2);
  EXPECT_EQ(CharacterLength(kEncodingShiftJis, 0xA0), 1);
  EXPECT_EQ(CharacterLength(kEncodingShiftJis, 0xB1), 1);  // half-width kana
  EXPECT_EQ(CharacterLength(kEncodingEucJp, 0xA4), 2);
  EXPECT_EQ(CharacterLength(kEncodingUtf8, 0xE3), 3);
  EXPECT_EQ(CharacterLength(kEncodingUtf8, 0x41), 1);
}

}  // namespace
}  // namespace velmora
