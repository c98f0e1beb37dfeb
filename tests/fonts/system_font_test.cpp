// Installed fonts: the Windows Japanese names a game uses map to the IPA
// fonts the Debian packages install; spaces never fail; grey levels.

#include "fonts/system_font.h"

#include <set>

#include "font_fixture.h"
#include "fonts/system_font_catalog.h"

namespace velmora {
namespace {

std::string InCharset(const std::string& utf8, int32_t charset) {
  return charset == kEncodingShiftJis ? Utf8ToShiftJis(utf8) : utf8;
}

TEST(SystemFontCatalog, NamesAreFoldedToOneLookupForm) {
  EXPECT_EQ(NormalizeFaceName("ＭＳ ゴシック"), "msゴシック");
  EXPECT_EQ(NormalizeFaceName("MS　ゴシック"), "msゴシック");
  EXPECT_EQ(NormalizeFaceName("ｍｓ Ｐ明朝"), "msp明朝");
  EXPECT_EQ(NormalizeFaceName("MS UI Gothic"), "msuigothic");
  EXPECT_TRUE(CSystemFontCatalog::IsSubstitutedName("Yu Gothic"));
  EXPECT_FALSE(CSystemFontCatalog::IsSubstitutedName("Arial"));
}

TEST(SystemFontCatalog, InstalledJapaneseFamiliesAreListed) {
  std::set<std::string> japanese;
  for (const CInstalledFamily& family : CSystemFontCatalog::Get().GetFamilies()) {
    if (family.japanese) japanese.insert(family.name);
  }
  EXPECT_TRUE(japanese.contains("IPAGothic"));
  EXPECT_TRUE(japanese.contains("IPAゴシック"));
  EXPECT_TRUE(japanese.contains("IPAPMincho"));
}

TEST(SystemFont, WindowsJapaneseNamesSelectInstalledJapaneseFonts) {
  struct Case {
    const char* name;
    const char* family;
  };
  const Case cases[] = {
      {"ＭＳ ゴシック", "IPAGothic"}, {"MS ゴシック", "IPAGothic"},
      {"MS Gothic", "IPAGothic"},     {"ＭＳ Ｐゴシック", "IPAPGothic"},
      {"MS PGothic", "IPAPGothic"},   {"ＭＳ 明朝", "IPAMincho"},
      {"MS Mincho", "IPAMincho"},     {"ＭＳ Ｐ明朝", "IPAPMincho"},
      {"MS PMincho", "IPAPMincho"},   {"MS UI Gothic", "IPAPGothic"},
      {"メイリオ", "IPAPGothic"},     {"Meiryo", "IPAPGothic"},
      {"游ゴシック", "IPAPGothic"},   {"Yu Gothic", "IPAPGothic"},
      {"游明朝", "IPAPMincho"},       {"Yu Mincho", "IPAPMincho"},
      {"IPAゴシック", "IPAGothic"},   {"IPAMincho", "IPAMincho"},
  };
  for (const int32_t charset : {kEncodingShiftJis, kEncodingUtf8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (charset == kEncodingUtf8 ? " utf-8" : " shift_jis"));
      CSystemFont font;
      font.SetCharset(charset);
      ASSERT_FALSE(
          font.Select(InCharset(c.name, charset), kShiftJisCharSet, 24, false, false, false));
      EXPECT_EQ(font.GetFamily(), c.family);
      // It shows Japanese text: "あ" has a bitmap.
      CGlyphBitmap glyph;
      ASSERT_FALSE(font.RenderGlyph(charset == kEncodingUtf8 ? 0x3042 : 0x82A0, glyph));
      EXPECT_GT(glyph.width, 0);
      EXPECT_EQ(glyph.cellHeight, 24);
    }
  }
}

TEST(SystemFont, EachSubstitutionIsLoggedOnce) {
  std::vector<std::string> lines;
  CSystemFontCatalog::Get().SetSubstitutionLogger(
      [&](const std::string& requested, const std::string& family) {
        lines.push_back(requested + ">" + family);
      });
  CSystemFont a, b;
  a.SetCharset(kEncodingUtf8);
  b.SetCharset(kEncodingUtf8);
  EXPECT_FALSE(a.Select("ｍｅｉｒｙｏ ｕｉ", kShiftJisCharSet, 20, false, false, false));
  EXPECT_FALSE(b.Select("ｍｅｉｒｙｏ ｕｉ", kShiftJisCharSet, 30, false, false, false));
  EXPECT_FALSE(b.Select("IPAGothic", kShiftJisCharSet, 30, false, false, false));
  CSystemFontCatalog::Get().SetSubstitutionLogger(nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"ｍｅｉｒｙｏ ｕｉ>IPAPGothic"});
}

TEST(SystemFont, AFailedSelectionDropsThePreviousFont) {
  CSystemFont font;
  font.SetCharset(kEncodingUtf8);
  ASSERT_FALSE(font.Select("IPAGothic", kShiftJisCharSet, 24, false, false, false));
  CGlyphBitmap glyph;
  EXPECT_FALSE(font.RenderGlyph('A', glyph));
  EXPECT_TRUE(font.Select("No Such Family", kShiftJisCharSet, 24, false, false, false));
  EXPECT_TRUE(font.RenderGlyph('A', glyph));
  // EUC-JP names are never found.
  font.SetCharset(kEncodingEucJp);
  EXPECT_TRUE(font.Select("IPAGothic", kShiftJisCharSet, 24, false, false, false));
}

TEST(SystemFont, SpacesNeverFailAndAdvanceByTheAverageWidth) {
  struct Case {
    int32_t charset;
    uint16_t code;
    int32_t widths;
  };
  for (const Case& c : {Case{kEncodingShiftJis, 0x20, 1}, Case{kEncodingShiftJis, 0x8140, 2},
                        Case{kEncodingUtf8, 0x20, 1}, Case{kEncodingUtf8, 0x3000, 2}}) {
    SCOPED_TRACE(c.code);
    CSystemFont font;
    font.SetCharset(c.charset);
    ASSERT_FALSE(font.Select("IPAGothic", kShiftJisCharSet, 24, false, false, false));
    ASSERT_GT(font.GetSpaceAdvance(), 0);
    CGlyphBitmap glyph;
    ASSERT_FALSE(font.RenderGlyph(c.code, glyph));
    EXPECT_EQ(glyph.advance, c.widths * font.GetSpaceAdvance());
    EXPECT_EQ(glyph.cellHeight, 24);
    EXPECT_EQ(glyph.bytesPerPixel, 0);
    EXPECT_EQ(glyph.pixels, nullptr);
  }
}

TEST(SystemFont, CoverageHasSixtyFiveGreyLevels) {
  EXPECT_EQ(RescaleGreyLevel(0), 0);
  EXPECT_EQ(RescaleGreyLevel(1), 4);
  EXPECT_EQ(RescaleGreyLevel(63), 252);
  EXPECT_EQ(RescaleGreyLevel(64), 255);
  EXPECT_EQ(CoverageToGreyLevel(255), 64);
  EXPECT_EQ(CoverageToGreyLevel(0), 0);

  CSystemFont font;
  font.SetCharset(kEncodingUtf8);
  ASSERT_FALSE(font.Select("IPAMincho", kShiftJisCharSet, 32, false, false, false));
  CGlyphBitmap glyph;
  ASSERT_FALSE(font.RenderGlyph(0x6F22, glyph));  // 漢
  EXPECT_EQ(glyph.pitch % 4, 0);
  std::set<int> levels;
  for (int32_t y = 0; y < glyph.height; ++y) {
    for (int32_t x = 0; x < glyph.width; ++x) levels.insert(glyph.pixels[y * glyph.pitch + x]);
  }
  for (int level : levels) EXPECT_TRUE(level == 255 || level % 4 == 0) << level;
  EXPECT_TRUE(levels.contains(255));
  EXPECT_GT(levels.size(), 8u);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST(SystemFont, CharactersALatinFontLacksComeFromTheJapaneseStandIn) {
  std::string latin;
  for (const CInstalledFamily& family : CSystemFontCatalog::Get().GetFamilies()) {
    if (!family.japanese && family.name.find("Mono") == std::string::npos) latin = family.name;
  }
  if (latin.empty()) GTEST_SKIP() << "no installed font without Japanese";
  CSystemFont western, japanese;
  western.SetCharset(kEncodingUtf8);
  japanese.SetCharset(kEncodingUtf8);
  ASSERT_FALSE(western.Select(latin, kShiftJisCharSet, 24, false, false, false)) << latin;
  ASSERT_FALSE(japanese.Select("IPAGothic", kShiftJisCharSet, 24, false, false, false));
  CGlyphBitmap fromWestern, fromJapanese;
  ASSERT_FALSE(western.RenderGlyph(0x6F22, fromWestern));
  const std::vector<uint8_t> western_pixels(
      fromWestern.pixels, fromWestern.pixels + fromWestern.pitch * fromWestern.height);
  ASSERT_FALSE(japanese.RenderGlyph(0x6F22, fromJapanese));
  EXPECT_EQ(fromWestern.width, fromJapanese.width);
  EXPECT_EQ(fromWestern.height, fromJapanese.height);
  EXPECT_EQ(western_pixels,
            std::vector<uint8_t>(fromJapanese.pixels,
                                 fromJapanese.pixels + fromJapanese.pitch * fromJapanese.height));
}

}  // namespace
}  // namespace velmora
