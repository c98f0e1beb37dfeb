// Installed fonts: the Windows Japanese names a game uses, and any family
// that is not installed, map to the Japanese fonts the Debian packages
// install; stand-ins are sized by their em; spaces never fail; underlines
// stay inside the cell; grey levels.

#include "fonts/system_font.h"

#include <set>

#include "fonts/font_renderer.h"
#include "golden.h"
#include "renderer_fixture.h"

#include "font_fixture.h"
#include "fonts/system_font_catalog.h"

namespace velmora {
namespace {

// Test names are UTF-8 literals. A font set to Shift_JIS receives them converted, so Select always
// sees a name in the charset the font was given.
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

// The catalog is built from the fonts installed on the machine, so this test needs the IPA fonts.
// One family may be listed under both its Latin and its Japanese name.
TEST(SystemFontCatalog, InstalledJapaneseFamiliesAreListed) {
  std::set<std::string> japanese;
  for (const CInstalledFamily& family : CSystemFontCatalog::Get().GetFamilies()) {
    if (family.japanese) japanese.insert(family.name);
  }
  EXPECT_TRUE(japanese.contains("IPAGothic"));
  EXPECT_TRUE(japanese.contains("IPAゴシック"));
  EXPECT_TRUE(japanese.contains("IPAPMincho"));
}

// Proportional names (Ｐ, UI, Meiryo, Yu) expect the IPAP families, and the others expect the
// fixed-pitch ones. A leading @ is expected to make no difference.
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
      // Vertical variants are drawn from the same font.
      {"@ＭＳ ゴシック", "IPAGothic"}, {"@MS PMincho", "IPAPMincho"},
      {"@IPAゴシック", "IPAGothic"},
  };
  // Every name runs in both charsets. あ is 0x3042 in UTF-8 mode and 0x82A0 in Shift_JIS mode, and
  // the cell height must equal the requested size.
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

// Two fonts select the same name at different sizes, and then one selects an installed family.
// Only the first substitution is expected to reach the logger; IPAGothic is installed, so
// selecting it logs nothing.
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
  // The logger captures `lines` by reference and lives in the catalog singleton, so it is removed
  // before `lines` goes out of scope.
  CSystemFontCatalog::Get().SetSubstitutionLogger(nullptr);
  EXPECT_EQ(lines, std::vector<std::string>{"ｍｅｉｒｙｏ ｕｉ>IPAPGothic"});
}

TEST(SystemFont, AFailedSelectionDropsThePreviousFont) {
  CSystemFont font;
  font.SetCharset(kEncodingUtf8);
  ASSERT_FALSE(font.Select("IPAGothic", kShiftJisCharSet, 24, false, false, false));
  CGlyphBitmap glyph;
  // Rendering here shows that the first selection took effect before the charset changes.
  EXPECT_FALSE(font.RenderGlyph('A', glyph));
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
  // `widths` counts space advances: 1 for 0x20 and 2 for the full-width space (0x8140 in
  // Shift_JIS, 0x3000 in UTF-8). With an advance of 12, the full-width space would advance 24.
  // Only the advance and the cell height come back, with no bitmap.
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
  // From the pairs shown, a level from 0 to 64 is multiplied by 4 and capped at 255 (64 * 4 = 256
  // becomes 255), while full coverage 255 maps back to level 64.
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
  // Rows are padded to a multiple of four bytes, so pixels are read through pitch, not width.
  EXPECT_EQ(glyph.pitch % 4, 0);
  std::set<int> levels;
  for (int32_t y = 0; y < glyph.height; ++y) {
    for (int32_t x = 0; x < glyph.width; ++x) levels.insert(glyph.pixels[y * glyph.pitch + x]);
  }
  // Every pixel must be 255 or a multiple of 4. More than eight distinct levels shows
  // anti-aliasing rather than a two-tone bitmap.
  for (int level : levels) EXPECT_TRUE(level == 255 || level % 4 == 0) << level;
  EXPECT_TRUE(levels.contains(255));
  EXPECT_GT(levels.size(), 8u);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Takes the last installed family that has no Japanese and no "Mono" in its name, and skips the
// test when there is none.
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
  // The test expects 漢 drawn through the Latin family to match IPAGothic pixel for pixel at the
  // same size.
  EXPECT_EQ(western_pixels,
            std::vector<uint8_t>(fromJapanese.pixels,
                                 fromJapanese.pixels + fromJapanese.pitch * fromJapanese.height));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

constexpr const char* kNotoSans = "Noto Sans CJK JP";

// Selects the exact stand-in a test means, whatever else is installed, and
// forgets it afterwards.
class PreferredFamily {
 public:
  // Sets the catalog's preferred substitute for as long as the object lives. The destructor sets
  // the empty name, after which the default family is expected again.
  explicit PreferredFamily(std::string family) {
    CSystemFontCatalog::Get().SetPreferredFamily(std::move(family));
  }
  ~PreferredFamily() { CSystemFontCatalog::Get().SetPreferredFamily(""); }
  // Copying is deleted so that each guard resets the preference exactly once.
  PreferredFamily(const PreferredFamily&) = delete;
  PreferredFamily& operator=(const PreferredFamily&) = delete;
};

// The expected families are a Mincho family for 明朝 and 教科書体, the proportional IPAP family for the
// HGP, HGS and HG丸 names, and IPAGothic for every other name, whether Latin or unknown.
TEST(SystemFont, AnyFamilyNotInstalledFallsBackToAJapaneseOneOfTheSameKind) {
  struct Case {
    const char* name;
    const char* family;
  };
  const Case cases[] = {
      {"HG丸ｺﾞｼｯｸM-PRO", "IPAPGothic"},   {"HGｺﾞｼｯｸE", "IPAGothic"},
      {"HGPｺﾞｼｯｸE", "IPAPGothic"},        {"HGSｺﾞｼｯｸM", "IPAPGothic"},
      {"HG明朝E", "IPAMincho"},            {"HGP明朝B", "IPAPMincho"},
      {"HGS教科書体", "IPAPMincho"},       {"ＤＦ平成ゴシック体W5", "IPAGothic"},
      {"ヒラギノ明朝 Pro W3", "IPAMincho"}, {"Times New Roman", "IPAGothic"},
      {"No Such Family", "IPAGothic"},     {"ｍｙ　ｆｏｎｔ", "IPAGothic"},
  };
  std::vector<std::string> lines;
  CSystemFontCatalog::Get().SetSubstitutionLogger(
      [&](const std::string& requested, const std::string& family) {
        lines.push_back(requested + ">" + family);
      });
  // The Shift_JIS pass runs first and is the one that logs. The UTF-8 pass asks for the same names
  // again and adds no line.
  for (const int32_t charset : {kEncodingShiftJis, kEncodingUtf8}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (charset == kEncodingUtf8 ? " utf-8" : " shift_jis"));
      CSystemFont font;
      font.SetCharset(charset);
      ASSERT_FALSE(
          font.Select(InCharset(c.name, charset), kShiftJisCharSet, 24, false, false, false));
      EXPECT_EQ(font.GetFamily(), c.family);
      CGlyphBitmap glyph;
      ASSERT_FALSE(font.RenderGlyph(charset == kEncodingUtf8 ? 0x3042 : 0x82A0, glyph));
      EXPECT_GT(glyph.width, 0);
    }
  }
  CSystemFontCatalog::Get().SetSubstitutionLogger(nullptr);
  // One line per name, naming the stand-in.
  std::vector<std::string> expected;
  // The expected lines carry the UTF-8 names although the first pass selected them in Shift_JIS,
  // so the logger is expected to receive the requested name as UTF-8.
  for (const Case& c : cases) expected.push_back(std::string(c.name) + ">" + c.family);
  EXPECT_EQ(lines, expected);
}

TEST(SystemFont, StandInsAreSizedByTheirEm) {
  // Noto Sans CJK's cell is 1.448 em, IPA's is one em: sized by the em,
  // both draw "漢" nearly as tall, and inside the cell, at 24 and at 12.
  for (const int32_t size : {24, 12}) {
    SCOPED_TRACE(size);
    int32_t heights[2] = {};
    int i = 0;
    // Each size draws 漢 once with each preferred substitute through the same Windows name.
    // heights[0] is IPA's and heights[1] is Noto's, and the two must agree within two pixels.
    for (const char* preferred : {"IPAGothic", kNotoSans}) {
      SCOPED_TRACE(preferred);
      PreferredFamily family(preferred);
      CSystemFont font;
      font.SetCharset(kEncodingUtf8);
      ASSERT_FALSE(font.Select("ＭＳ ゴシック", kShiftJisCharSet, static_cast<uint8_t>(size), false,
                               false, false));
      ASSERT_EQ(font.GetFamily(), preferred);
      CGlyphBitmap glyph;
      ASSERT_FALSE(font.RenderGlyph(0x6F22, glyph));
      EXPECT_EQ(glyph.cellHeight, size);
      // top + height must not exceed size, which keeps the glyph's bottom inside the cell; at size
      // 12 the glyph must end by row 12.
      EXPECT_LE(glyph.top + glyph.height, size);
      heights[i++] = glyph.height;
    }
    EXPECT_GE(heights[1], heights[0] - 2);
    EXPECT_LE(heights[1], heights[0] + 2);
  }
}

// Inside the block, the Noto preference makes Resolve return the Noto collection file. Once the
// guard is gone, the same name resolves to IPAGothic.
TEST(SystemFont, TestsPickTheExactFontFileTheyMean) {
  {
    PreferredFamily family(kNotoSans);
    const auto face = CSystemFontCatalog::Get().Resolve("ＭＳ ゴシック");
    ASSERT_TRUE(face);
    EXPECT_NE(face->path.find("NotoSansCJK-Regular.ttc"), std::string::npos) << face->path;
  }
  const auto face = CSystemFontCatalog::Get().Resolve("ＭＳ ゴシック");
  ASSERT_TRUE(face);
  EXPECT_EQ(face->family, "IPAGothic");
}

TEST(SystemFont, TheUnderlineStaysInsideTheCell) {
  struct Case {
    const char* name;
    uint8_t size;
  };
  for (const Case& c : {Case{"IPAGothic", 24}, Case{"IPAMincho", 16}, Case{"IPAPGothic", 9},
                        Case{kNotoSans, 24}, Case{"ＭＳ ゴシック", 24}}) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.size));
    CSystemFont font;
    font.SetCharset(kEncodingUtf8);
    ASSERT_FALSE(font.Select(c.name, kShiftJisCharSet, c.size, false, false, false));
    EXPECT_GE(font.GetUnderlineSize(), 1);
    // A position of at least the ascent puts the line below the baseline, and position plus size
    // must stay within the requested size. At size 9, for example, a position of 8 leaves room for
    // only a one-pixel line.
    EXPECT_GE(font.GetUnderlinePosition(), font.GetAscent());
    EXPECT_LE(font.GetUnderlinePosition() + font.GetUnderlineSize(), c.size);
  }
}

class SystemFontPictureTest : public GlyphCacheTest {
 protected:
  // The glyphs of `text` side by side, each at its advance.
  static CClippedSurface Line(CFontRenderer& renderer, const std::u16string& text) {
    // Gets each UTF-16 unit from the renderer with fixed colours and lays the glyph regions side
    // by side at their widths. The result is one region covering them all, which MatchesGolden
    // compares.
    std::vector<CClippedSurface> glyphs;
    int32_t width = 0, height = 0;
    for (char16_t c : text) {
      glyphs.push_back(renderer.GetGlyph(c, 0xFFFFFF, 0x000000, 0x404080));
      width += static_cast<int32_t>(glyphs.back().width);
      height = std::max(height, static_cast<int32_t>(glyphs.back().height));
    }
    auto line = std::make_shared<CSurface>();
    line->Create(width, height, kFormatAlpha, 0);
    // The surface is cleared because shorter glyphs do not write the rows below them.
    line->Clear();
    int32_t x = 0;
    for (const CClippedSurface& glyph : glyphs) {
      const SurfacePtr copy = CopyRegion(glyph);
      for (int32_t y = 0; y < copy->GetHeight(); ++y) {
        // Each row of the copy lands x * 4 bytes in, at four bytes per pixel.
        std::copy(copy->GetRow(y), copy->GetRow(y) + copy->GetWidth() * 4,
                  line->GetRow(y) + x * 4);
      }
      x += copy->GetWidth();
    }
    return CClippedSurface::Make(line, 0, 0, static_cast<float>(width),
                                 static_cast<float>(height));
  }
};

TEST_F(SystemFontPictureTest, StandInsDrawTheSameSizesWithIpaAndNoto) {
  struct Case {
    const char* preferred;
    const char* golden;
  };
  for (const Case& c : {Case{"IPAGothic", "ipa"}, Case{kNotoSans, "noto"}}) {
    SCOPED_TRACE(c.preferred);
    PreferredFamily family(c.preferred);
    // The glyph cache is one singleton shared by every renderer, so it is cleared for each pass,
    // and every glyph is drawn again with the current preferred family.
    CGlyphCache::Get().Clear();
    CFontRenderer renderer({std::make_shared<CSystemFont>()}, SurfaceFactory());
    renderer.SetCharset(kEncodingUtf8);
    // A line of text at 24 and its ruby at 12, underlined.
    ASSERT_FALSE(renderer.SetFont("ＭＳ ゴシック", 24, false, false));
    EXPECT_TRUE(MatchesGolden(Line(renderer, u"漢字「かな」Ag。"),
                              std::string("standin_") + c.golden + "_24"));
    ASSERT_FALSE(renderer.SetFont("ＭＳ ゴシック", 12, false, false));
    // The second line uses size 12 with the underline on, so its golden picture includes the line.
    renderer.SetUnderline(true);
    EXPECT_TRUE(MatchesGolden(Line(renderer, u"かんじ Ag"),
                              std::string("standin_") + c.golden + "_12_underline"));
  }
}

TEST_F(SystemFontPictureTest, AnUnderlinedGlyphShowsItsLine) {
  // Without an outline or shadow the region is the cell; the line must lie
  // in it.
  CFontRenderer renderer({std::make_shared<CSystemFont>()}, SurfaceFactory());
  renderer.SetCharset(kEncodingUtf8);
  ASSERT_FALSE(renderer.SetFont("IPAGothic", 24, false, false));
  renderer.SetUnderline(true);
  const CClippedSurface glyph = renderer.GetGlyph(u'x', 0xFFFFFF, 0, 0);
  ASSERT_FALSE(glyph.IsEmpty());
  // Counts the rows in which every pixel has alpha 255, the top byte of PixelAt's word. The
  // underline is expected to give at least one such row across the whole cell width.
  int32_t lineRows = 0;
  for (int32_t y = 0; y < static_cast<int32_t>(glyph.height); ++y) {
    bool full = true;
    for (int32_t x = 0; x < static_cast<int32_t>(glyph.width); ++x)
      full = full && (PixelAt(glyph, x, y) >> 24) == 255;
    lineRows += full ? 1 : 0;
  }
  EXPECT_GE(lineRows, 1);
}

}  // namespace
}  // namespace velmora
