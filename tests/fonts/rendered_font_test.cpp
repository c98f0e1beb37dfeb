// Pre-rendered fonts: selection by face and size, metrics from the "rft3"
// header, glyph images in grey and colour, spaces, and the source order of
// the glyph renderer.

#include "fonts/rendered_font.h"

#include "font_fixture.h"
#include "fonts/font_renderer.h"
#include "fonts/free_type_font.h"
#include "fonts/system_font.h"
#include "graphics/png.h"
#include "renderer_fixture.h"
#include "rft_builder.h"

namespace velmora {
namespace {

// A PNG of width x height whose pixel (x, y) has every byte x * 16 + y.
std::string PngBytes(int32_t width, int32_t height, int32_t format) {
  CSurface surface;
  surface.Create(width, height, format, 0);
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = surface.GetRow(y);
    for (int32_t i = 0; i < width * surface.GetBytesPerPixel(); ++i) {
      row[i] = static_cast<uint8_t>((i / surface.GetBytesPerPixel()) * 16 + y);
    }
  }
  std::vector<uint8_t> bytes;
  CPng::Save(surface, bytes);
  return std::string(bytes.begin(), bytes.end());
}

class RenderedFontTest : public FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    CRenderedFontFile::ClearEncodingTable();
    m_font = std::make_unique<CRenderedFont>(m_loader, m_files, SurfaceFactory());
    m_font->SetCharset(kEncodingShiftJis);
  }

  std::shared_ptr<CPng> m_loader = std::make_shared<CPng>();
  std::unique_ptr<CRenderedFont> m_font;
};

TEST_F(RenderedFontTest, GreyGlyphImagesAreCoverage) {
  WriteBytes("pre_24.rft",
             BuildRft("rft1", ERftLayout::kRft1,
                      {{0x41, PngBytes(12, 24, kFormatGrey)}, {0x42, "not an image"}}));
  ASSERT_FALSE(m_font->Select("pre", kShiftJisCharSet, 24, false, false, false));
  EXPECT_EQ(m_font->GetStrikeoutSize(), 0);
  EXPECT_FALSE(m_font->IsColor32());
  CGlyphBitmap glyph;
  ASSERT_FALSE(m_font->RenderGlyph(0x41, glyph));
  EXPECT_EQ(glyph.advance, 12);
  EXPECT_EQ(glyph.width, 12);
  EXPECT_EQ(glyph.cellHeight, 24);
  EXPECT_EQ(glyph.height, 24);
  EXPECT_EQ(glyph.left, 0);
  EXPECT_EQ(glyph.top, 0);
  EXPECT_EQ(glyph.bytesPerPixel, 1);
  EXPECT_EQ(glyph.pitch, 12);
  EXPECT_EQ(glyph.pixels[3 * glyph.pitch + 5], 5 * 16 + 3);
  // An entry the loaders cannot read, a code with an empty record and a
  // code outside the ranges all fail.
  EXPECT_TRUE(m_font->RenderGlyph(0x42, glyph));
  EXPECT_TRUE(m_font->RenderGlyph(0x43, glyph));
  EXPECT_TRUE(m_font->RenderGlyph(0xFA40, glyph));
}

TEST_F(RenderedFontTest, SpacesAdvanceWithoutAnEntry) {
  WriteBytes("sp_25.rft",
             BuildRft("rft0", ERftLayout::kRft0, {{0x41, PngBytes(2, 25, kFormatGrey)}}));
  ASSERT_FALSE(m_font->Select("sp", kShiftJisCharSet, 25, false, false, false));
  struct Case {
    int32_t charset;
    uint16_t code;
    int32_t advance;
  };
  // 0x8140 has no record in version 0 files.
  for (const Case& c : {Case{kEncodingShiftJis, 0x20, 13}, Case{kEncodingShiftJis, 0x8140, 25},
                        Case{kEncodingUtf8, 0x3000, 25}}) {
    m_font->SetCharset(c.charset);
    CGlyphBitmap glyph;
    ASSERT_FALSE(m_font->RenderGlyph(c.code, glyph)) << c.code;
    EXPECT_EQ(glyph.advance, c.advance);
    EXPECT_EQ(glyph.cellHeight, 25);
    EXPECT_EQ(glyph.bytesPerPixel, 0);
  }
}

TEST_F(RenderedFontTest, Version3HeaderGivesMetricsAndColour) {
  WriteBytes("col_20.rft",
             BuildRft("rft3", ERftLayout::kRft3Utf8,
                      {{0,
                        "[FONT]\nCHARSET=UTF-8\nSTRIKEOUT_SIZE=2\nSTRIKEOUT_POSITION=9\n"
                        "UNDERSCORE_SIZE=1\nUNDERSCORE_POSITION=18\nCOLOR_32=1\n"},
                       {0x3042, PngBytes(20, 20, kFormatAlpha)}}));
  m_font->SetCharset(kEncodingUtf8);
  ASSERT_FALSE(m_font->Select("col", kShiftJisCharSet, 20, false, false, false));
  EXPECT_EQ(m_font->GetStrikeoutSize(), 2);
  EXPECT_EQ(m_font->GetStrikeoutPosition(), 9);
  EXPECT_EQ(m_font->GetUnderlineSize(), 1);
  EXPECT_EQ(m_font->GetUnderlinePosition(), 18);
  EXPECT_TRUE(m_font->IsColor32());
  CGlyphBitmap glyph;
  ASSERT_FALSE(m_font->RenderGlyph(0x3042, glyph));
  EXPECT_EQ(glyph.bytesPerPixel, 4);
  EXPECT_EQ(glyph.pitch, 80);
}

TEST_F(RenderedFontTest, SelectionNeedsTheFileForThatSize) {
  WriteBytes("pre_24.rft",
             BuildRft("rft2", ERftLayout::kRft1, {{0x41, PngBytes(12, 24, kFormatAlpha)}}));
  // An index that ends before the record of "A".
  std::vector<uint8_t> shortIndex = BuildRft("rft1", ERftLayout::kRft1, {});
  shortIndex.resize(4 + 8 * 10);
  WriteBytes("noa_24.rft", shortIndex);
  EXPECT_TRUE(m_font->Select("pre", kShiftJisCharSet, 25, false, false, false));
  EXPECT_TRUE(m_font->Select("noa", kShiftJisCharSet, 24, false, false, false));
  ASSERT_FALSE(m_font->Select("pre", kShiftJisCharSet, 24, false, false, false));
  EXPECT_TRUE(m_font->IsColor32());
  EXPECT_EQ(m_font->GetFileName(), "pre_24.rft");
  // The same selection again needs no file.
  std::filesystem::remove(m_dir / "pre_24.rft");
  EXPECT_FALSE(m_font->Select("pre", kShiftJisCharSet, 24, false, false, false));
}

class SourceOrderTest : public FontFolderTest {
 protected:
  void SetUp() override {
    FontFolderTest::SetUp();
    CRenderedFontFile::ClearEncodingTable();
    CGlyphCache::Get().Clear();
    CopySystemFont(kIpaGothicPath, "a.ttf");
    CopySystemFont(kIpaMinchoPath, "IPAMincho");
    const std::string glyph = PngBytes(12, 24, kFormatGrey);
    WriteBytes("b_24.rft", BuildRft("rft1", ERftLayout::kRft1, {{0x41, glyph}}));
    WriteBytes("IPAGothic_24.rft", BuildRft("rft1", ERftLayout::kRft1, {{0x41, glyph}}));
    m_renderer = CFontRenderer::Create(m_files, std::make_shared<CPng>(), SurfaceFactory());
  }
  void TearDown() override {
    CGlyphCache::Get().Clear();
    FontFolderTest::TearDown();
  }
  template <class T>
  bool Uses() const {
    return dynamic_cast<T*>(m_renderer->GetCurrentFont().get()) != nullptr;
  }

  std::shared_ptr<CFontRenderer> m_renderer;
};

TEST_F(SourceOrderTest, FontFileThenPreRenderedThenInstalled) {
  EXPECT_FALSE(m_renderer->SetFont("a.ttf", 24, false, false));
  EXPECT_TRUE(Uses<CFreeTypeFont>());
  EXPECT_FALSE(m_renderer->SetFont("b", 24, false, false));
  EXPECT_TRUE(Uses<CRenderedFont>());
  EXPECT_FALSE(m_renderer->SetFont("IPAPGothic", 24, false, false));
  EXPECT_TRUE(Uses<CSystemFont>());
  // A name no file or installed family answers is drawn by a Japanese
  // stand-in, never left invisible.
  EXPECT_FALSE(m_renderer->SetFont("b", 30, false, false));
  EXPECT_TRUE(Uses<CSystemFont>());
  EXPECT_FALSE(m_renderer->GetGlyph(0x3042, 0xFFFFFF, 0, 0).IsEmpty());
  // An installed family with a pre-rendered file of that size is pre-rendered;
  // one that is also a file of the data set is read from the file.
  EXPECT_FALSE(m_renderer->SetFont("IPAGothic", 24, false, false));
  EXPECT_TRUE(Uses<CRenderedFont>());
  EXPECT_FALSE(m_renderer->SetFont("IPAGothic", 20, false, false));
  EXPECT_TRUE(Uses<CSystemFont>());
  EXPECT_FALSE(m_renderer->SetFont("IPAMincho", 20, false, false));
  EXPECT_TRUE(Uses<CFreeTypeFont>());
  // The default face of message layers needs no font of the game.
  m_renderer->SetCharset(kEncodingShiftJis);
  EXPECT_FALSE(m_renderer->SetFont(Utf8ToShiftJis("ＭＳ ゴシック"), 24, false, false));
  EXPECT_TRUE(Uses<CSystemFont>());
  EXPECT_FALSE(m_renderer->GetGlyph(0x82A0, 0xFFFFFF, 0, 0).IsEmpty());
}

}  // namespace
}  // namespace velmora
