// Vertical writing: which characters stand upright, the font's vertical
// forms found through its vert feature, and the turn that makes an upright
// glyph stand once its line is turned.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <vector>

#include "font_fixture.h"
#include "fonts/free_type_font.h"
#include "fonts/vertical_forms.h"
#include "renderer_fixture.h"

namespace velmora {
namespace {

TEST(VerticalForms, CharactersStandByTheirKind) {
  struct Case {
    char16_t unit;
    EVerticalStand stand;
  };
  const Case cases[] = {
      {u'漢', EVerticalStand::kUpright},       {u'あ', EVerticalStand::kUpright},
      {u'ッ', EVerticalStand::kUpright},       {u'。', EVerticalStand::kUpright},
      {u'、', EVerticalStand::kUpright},       {u'Ａ', EVerticalStand::kUpright},
      {u'ｱ', EVerticalStand::kUpright},        {u'※', EVerticalStand::kUpright},
      {u'「', EVerticalStand::kUprightIfForm}, {u'』', EVerticalStand::kUprightIfForm},
      {u'ー', EVerticalStand::kUprightIfForm}, {u'…', EVerticalStand::kUprightIfForm},
      {u'（', EVerticalStand::kUprightIfForm}, {u'～', EVerticalStand::kUprightIfForm},
      {u'A', EVerticalStand::kTurned},         {u'1', EVerticalStand::kTurned},
      {u'(', EVerticalStand::kTurned},         {u' ', EVerticalStand::kTurned},
      {u'é', EVerticalStand::kTurned},         {u'→', EVerticalStand::kTurned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.unit));
    EXPECT_EQ(GetVerticalStand(c.unit), c.stand);
  }
}

TEST(VerticalForms, PunctuationAndBracketsHaveVerticalFormsLettersDoNot) {
  CFreeTypeFont::COneFont font(kIpaGothicPath, 0);
  ASSERT_TRUE(font.IsValid());
  FT_Face face = font.GetFace();
  for (const char16_t unit : std::u16string(u"「」。、ー（")) {
    SCOPED_TRACE(static_cast<int>(unit));
    const uint32_t form = font.FindVerticalForm(unit);
    EXPECT_NE(form, 0u);
    EXPECT_NE(form, FT_Get_Char_Index(face, unit));
  }
  for (const char16_t unit : std::u16string(u"Aa1漢あ")) {
    SCOPED_TRACE(static_cast<int>(unit));
    EXPECT_EQ(font.FindVerticalForm(unit), 0u);
  }
  // A character the font lacks has no form either.
  EXPECT_EQ(font.FindVerticalForm(0xE000), 0u);
}

TEST(VerticalForms, AnUprightGlyphIsTurnedCounterClockwise) {
  // Upright: 3 wide, 2 high at (1, 4) in a cell 10 wide with advance 12
  // down the line.
  const uint8_t pixels[] = {1, 2, 3, 4, 5, 6};
  CGlyphBitmap upright;
  upright.pixels = pixels;
  upright.advance = 10;
  upright.cellHeight = 12;
  upright.left = 1;
  upright.top = 4;
  upright.width = 3;
  upright.height = 2;
  upright.bytesPerPixel = 1;
  upright.pitch = 3;
  std::vector<uint8_t> rows;
  const CGlyphBitmap turned = TurnUprightGlyph(upright, rows);
  EXPECT_EQ(turned.advance, 12);
  EXPECT_EQ(turned.cellHeight, 10);
  EXPECT_EQ(turned.left, 4);
  EXPECT_EQ(turned.top, 6);
  ASSERT_EQ(turned.width, 2);
  ASSERT_EQ(turned.height, 3);
  // The upright glyph's right column is the turned glyph's top row.
  std::vector<uint8_t> got;
  for (int32_t y = 0; y < 3; ++y) {
    for (int32_t x = 0; x < 2; ++x) got.push_back(turned.pixels[y * turned.pitch + x]);
  }
  EXPECT_EQ(got, (std::vector<uint8_t>{3, 6, 2, 5, 1, 4}));
}

class VerticalGlyphTest : public GlyphCacheTest {
 protected:
  void SetUp() override {
    GlyphCacheTest::SetUp();
    m_folder = std::filesystem::temp_directory_path() /
               ("velmora_vertical_" + std::to_string(::getpid()));
    std::filesystem::create_directories(m_folder);
    std::filesystem::copy_file(kIpaGothicPath, m_folder / "ipag.ttf",
                               std::filesystem::copy_options::overwrite_existing);
    SetGameDataFolder(m_folder.string());
    m_renderer = std::make_shared<CFontRenderer>(
        std::vector<std::shared_ptr<CFont>>{
            std::make_shared<CFreeTypeFont>(std::make_shared<CFileFactory>())},
        SurfaceFactory());
    m_renderer->SetCharset(kEncodingUtf8);
    ASSERT_FALSE(m_renderer->SetFont("ipag.ttf", 24, false, false));
  }
  void TearDown() override {
    m_renderer.reset();
    SetGameDataFolder("");
    std::filesystem::remove_all(m_folder);
    GlyphCacheTest::TearDown();
  }

  // The middle of the ink, as a fraction of the glyph's width and height.
  static std::pair<double, double> InkCentre(const CClippedSurface& glyph) {
    double sum = 0, sx = 0, sy = 0;
    for (int32_t y = 0; y < static_cast<int32_t>(glyph.height); ++y) {
      for (int32_t x = 0; x < static_cast<int32_t>(glyph.width); ++x) {
        const double a = PixelAt(glyph, x, y) >> 24;
        sum += a;
        sx += a * (x + 0.5);
        sy += a * (y + 0.5);
      }
    }
    if (sum == 0) return {-1, -1};
    return {sx / sum / glyph.width, sy / sum / glyph.height};
  }

  std::filesystem::path m_folder;
  std::shared_ptr<CFontRenderer> m_renderer;
};

TEST_F(VerticalGlyphTest, TheFullStopMovesToTheUpperRightOfItsUprightCell) {
  const auto [hx, hy] = InkCentre(m_renderer->GetGlyph(u'。', 0xFFFFFF, 0, 0));
  // Horizontal: low and left in its cell.
  EXPECT_LT(hx, 0.5);
  EXPECT_GT(hy, 0.5);
  m_renderer->SetVertical(true);
  const CClippedSurface vertical = m_renderer->GetGlyph(u'。', 0xFFFFFF, 0, 0);
  EXPECT_EQ(vertical.width, 24);
  EXPECT_EQ(vertical.height, 24);
  // Upright it sits high and right; the line's turn clockwise puts upright
  // right at the top of the glyph and upright top at its left.
  const auto [vx, vy] = InkCentre(vertical);
  EXPECT_LT(vx, 0.5);
  EXPECT_LT(vy, 0.5);
}

TEST_F(VerticalGlyphTest, LatinLettersTurnWithTheLineAndShareTheirGlyphs) {
  const CClippedSurface horizontal = m_renderer->GetGlyph(u'A', 0xFFFFFF, 0, 0);
  const size_t entries = CGlyphCache::Get().GetEntries().size();
  m_renderer->SetVertical(true);
  const CClippedSurface vertical = m_renderer->GetGlyph(u'A', 0xFFFFFF, 0, 0);
  EXPECT_EQ(vertical.surface, horizontal.surface);
  EXPECT_EQ(vertical.left, horizontal.left);
  EXPECT_EQ(vertical.top, horizontal.top);
  EXPECT_EQ(CGlyphCache::Get().GetEntries().size(), entries);
  // An ideograph is kept apart: upright it is another picture.
  const CClippedSurface kanji = m_renderer->GetGlyph(u'漢', 0xFFFFFF, 0, 0);
  m_renderer->SetVertical(false);
  const CClippedSurface flat = m_renderer->GetGlyph(u'漢', 0xFFFFFF, 0, 0);
  EXPECT_FALSE(kanji.left == flat.left && kanji.top == flat.top &&
               kanji.surface == flat.surface);
}

}  // namespace
}  // namespace velmora
