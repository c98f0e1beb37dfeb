// Font files of the data set: selection, the face table shared by name, the
// line metrics and rendering in both charsets.

#include "fonts/free_type_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <numeric>

#include "font_fixture.h"

namespace velmora {
namespace {

// Writes a big-endian 16-bit value of the font's "post" table (underline
// position at +8, thickness at +10).
void PatchPostTable(std::vector<uint8_t>& font, size_t field, int16_t value) {
  // The sfnt header stores the table count big-endian in bytes 4 and 5. The 16-byte table records
  // start at byte 12, each with its tag first and the table's offset in bytes 8 to 11.
  const size_t tables = static_cast<size_t>(font[4] << 8 | font[5]);
  for (size_t i = 0; i < tables; ++i) {
    const uint8_t* record = font.data() + 12 + 16 * i;
    if (std::string(reinterpret_cast<const char*>(record), 4) != "post") continue;
    const size_t offset = static_cast<size_t>(record[8]) << 24 |
                          static_cast<size_t>(record[9]) << 16 |
                          static_cast<size_t>(record[10]) << 8 | record[11];
    // High byte first, because the table is big-endian.
    font[offset + field] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
    font[offset + field + 1] = static_cast<uint8_t>(value & 0xFF);
    return;
  }
  // Reached when no record carries the post tag. FAIL returns from this void function.
  FAIL() << "no post table";
}

// Adds the coverage bytes over each row's width, stepping by pitch, as a rough measure of how much
// ink a glyph has.
int64_t CoverageSum(const CGlyphBitmap& glyph) {
  int64_t sum = 0;
  for (int32_t y = 0; y < glyph.height; ++y) {
    const uint8_t* row = glyph.pixels + static_cast<std::ptrdiff_t>(y) * glyph.pitch;
    sum += std::accumulate(row, row + glyph.width, int64_t{0});
  }
  return sum;
}

class FreeTypeFontTest : public FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    // Each test starts with the gothic font in the data folder under the name ipag.ttf.
    CopySystemFont(kIpaGothicPath, "ipag.ttf");
  }
};

TEST_F(FreeTypeFontTest, SelectsAFontFileOfTheDataSetAndRendersBothCharsets) {
  CFreeTypeFont font(m_files);
  // Select returns false on success. The charset set later with SetCharset decides how codes are
  // read.
  ASSERT_FALSE(font.Select("ipag.ttf", kShiftJisCharSet, 24, false, false, false));
  EXPECT_EQ(font.GetSize(), 24);
  EXPECT_GE(font.GetUnderlineSize(), 1);
  EXPECT_EQ(font.GetStrikeoutSize(), font.GetUnderlineSize());
  // The underline sits inside the 24-pixel cell.
  EXPECT_LT(font.GetUnderlinePosition(), 24);

  struct Case {
    int32_t charset;
    uint16_t code;
  };
  // "A" and the hiragana "あ" in each charset.
  for (const Case& c : {Case{kEncodingShiftJis, 0x41}, Case{kEncodingShiftJis, 0x82A0},
                        Case{kEncodingUtf8, 0x41}, Case{kEncodingUtf8, 0x3042}}) {
    SCOPED_TRACE(c.code);
    font.SetCharset(c.charset);
    CGlyphBitmap glyph;
    ASSERT_FALSE(font.RenderGlyph(c.code, glyph));
    EXPECT_EQ(glyph.bytesPerPixel, 1);
    // The cell height equals the selected size, and the glyph's box stays within its advance and
    // the cell.
    EXPECT_EQ(glyph.cellHeight, 24);
    EXPECT_GT(glyph.width, 0);
    EXPECT_GE(glyph.advance, glyph.left + glyph.width);
    EXPECT_GE(glyph.cellHeight, glyph.top + glyph.height);
    EXPECT_GT(CoverageSum(glyph), 0);
  }
  // The same character through either charset is the same glyph.
  CGlyphBitmap shiftJis, utf16;
  font.SetCharset(kEncodingShiftJis);
  ASSERT_FALSE(font.RenderGlyph(0x82A0, shiftJis));
  const int64_t shiftJisSum = CoverageSum(shiftJis);
  font.SetCharset(kEncodingUtf8);
  ASSERT_FALSE(font.RenderGlyph(0x3042, utf16));
  // Equal coverage means both code mappings reach the same outline.
  EXPECT_EQ(CoverageSum(utf16), shiftJisSum);
}

TEST_F(FreeTypeFontTest, BoldAndItalicChangeTheGlyph) {
  CFreeTypeFont font(m_files);
  font.SetCharset(kEncodingUtf8);
  CGlyphBitmap glyph;
  ASSERT_FALSE(font.Select("ipag.ttf", kShiftJisCharSet, 32, false, false, false));
  ASSERT_FALSE(font.RenderGlyph('l', glyph));
  const int64_t regular = CoverageSum(glyph);
  const int32_t regularWidth = glyph.width;
  ASSERT_FALSE(font.Select("ipag.ttf", kShiftJisCharSet, 32, true, false, false));
  ASSERT_FALSE(font.RenderGlyph('l', glyph));
  // Bold thickens the strokes, so coverage grows.
  EXPECT_GT(CoverageSum(glyph), regular);
  ASSERT_FALSE(font.Select("ipag.ttf", kShiftJisCharSet, 32, false, true, false));
  ASSERT_FALSE(font.RenderGlyph('l', glyph));
  // The slant leans the upright stroke over more columns.
  EXPECT_GT(glyph.width, regularWidth + 4);
}

TEST_F(FreeTypeFontTest, FacesAreSharedByNameAndFreedWithTheirLastUser) {
  // The count is static, so the test compares it against its value on entry.
  const size_t before = CFreeTypeFont::GetLoadedFaceCount();
  {
    CFreeTypeFont small(m_files), large(m_files);
    ASSERT_FALSE(small.Select("ipag.ttf", kShiftJisCharSet, 12, false, false, false));
    ASSERT_FALSE(large.Select("ipag.ttf", kShiftJisCharSet, 40, false, false, false));
    // Two sizes of one file share a single face.
    EXPECT_EQ(CFreeTypeFont::GetLoadedFaceCount(), before + 1);
    // Once loaded, the face no longer needs its file.
    std::filesystem::remove(m_dir / "ipag.ttf");
    CFreeTypeFont third(m_files);
    // Select returns false for a file that has been removed, which shows the face was found by
    // name.
    EXPECT_FALSE(third.Select("ipag.ttf", kShiftJisCharSet, 20, false, false, false));

    // Sources of different sizes on one face each render at their own size.
    CGlyphBitmap a, b;
    small.SetCharset(kEncodingUtf8);
    large.SetCharset(kEncodingUtf8);
    ASSERT_FALSE(small.RenderGlyph('M', a));
    ASSERT_FALSE(large.RenderGlyph('M', b));
    // small renders again after large, so its own size must come back on the shared face.
    ASSERT_FALSE(small.RenderGlyph('M', a));
    EXPECT_EQ(a.cellHeight, 12);
    EXPECT_EQ(b.cellHeight, 40);
    // Glyph height scales with the size.
    EXPECT_LT(a.height * 2, b.height);
  }
  // Leaving the scope releases all three sources, and the face with them.
  EXPECT_EQ(CFreeTypeFont::GetLoadedFaceCount(), before);
  CFreeTypeFont again(m_files);
  // With the face freed and the file gone, selection now fails.
  EXPECT_TRUE(again.Select("ipag.ttf", kShiftJisCharSet, 20, false, false, false));
}

TEST_F(FreeTypeFontTest, BadFilesFailTheSelectionAndKeepThePreviousFace) {
  std::vector<uint8_t> font = ReadSystemFile(kIpaGothicPath);
  // Random bytes, the first 300 bytes of a real font, an empty file, and below that a name with no
  // file.
  WriteBytes("garbage.ttf", std::vector<uint8_t>(4096, 0xA5));
  WriteBytes("truncated.ttf", std::vector<uint8_t>(font.begin(), font.begin() + 300));
  WriteBytes("empty.ttf", {});
  CFreeTypeFont source(m_files);
  source.SetCharset(kEncodingUtf8);
  ASSERT_FALSE(source.Select("ipag.ttf", kShiftJisCharSet, 24, false, false, false));
  for (const char* name : {"garbage.ttf", "truncated.ttf", "empty.ttf", "missing.ttf"}) {
    SCOPED_TRACE(name);
    // Each bad file fails with true, and the 24-pixel face selected before keeps rendering instead
    // of the 30 asked for.
    EXPECT_TRUE(source.Select(name, kShiftJisCharSet, 30, false, false, false));
    CGlyphBitmap glyph;
    ASSERT_FALSE(source.RenderGlyph('A', glyph));
    EXPECT_EQ(glyph.cellHeight, 24);
  }
}

TEST_F(FreeTypeFontTest, AnUnderlineBelowTheCellMovesInsideIt) {
  std::vector<uint8_t> font = ReadSystemFile(kIpaGothicPath);
  PatchPostTable(font, 8, -3000);  // far below the baseline
  // A thickness of 200 font units.
  PatchPostTable(font, 10, 200);
  WriteBytes("low.ttf", font);
  CFreeTypeFont source(m_files);
  ASSERT_FALSE(source.Select("low.ttf", kShiftJisCharSet, 24, false, false, false));
  // 200 of 2048 units at a pixel size a little under 24.
  EXPECT_EQ(source.GetUnderlineSize(), 2);
  // The underline moves up so that its last row is the cell's last row: 24 - 2 = 22.
  EXPECT_EQ(source.GetUnderlinePosition(), 24 - source.GetUnderlineSize());
}

}  // namespace
}  // namespace velmora
