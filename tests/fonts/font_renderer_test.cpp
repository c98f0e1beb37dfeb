// The glyph renderer: regions, lines, outline and shadow pixels against
// golden pictures, the shared cache and the atlas layout.

#include "fonts/font_renderer.h"

#include <algorithm>

#include "fonts/glyph_painter.h"

#include "golden.h"
#include "renderer_fixture.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// Renders through a CFixedFont named "fixed" at size 10. Its 'A' fills an 8 by 10 region, the
// dimensions the tests below build on.
class FontRendererTest : public GlyphCacheTest {
 protected:
  void SetUp() override {
    GlyphCacheTest::SetUp();
    m_font = std::make_shared<CFixedFont>("fixed");
    m_renderer = MakeRenderer(m_font);
    // SetFont returns false on success.
    ASSERT_FALSE(m_renderer->SetFont("fixed", 10, false, false));
  }
  // The arguments after the code are the text, shadow and outline colours. The shadow pixels
  // (0x202020) and outline pixels (0x0000FF) checked below bear this order out.
  CClippedSurface Glyph(uint16_t code = 'A') {
    return m_renderer->GetGlyph(code, 0xFF8040, 0x202020, 0x0000FF);
  }

  std::shared_ptr<CFixedFont> m_font;
  std::shared_ptr<CFontRenderer> m_renderer;
};

TEST_F(FontRendererTest, PlainGlyphCarriesTheTextColourWithCoverageAsAlpha) {
  const CClippedSurface glyph = Glyph();
  ASSERT_FALSE(glyph.IsEmpty());
  EXPECT_EQ(glyph.width, 8);
  EXPECT_EQ(glyph.height, 10);
  // Right and bottom are inclusive, so a width of 8 ends at left + 7.
  EXPECT_EQ(glyph.right, glyph.left + 7);
  EXPECT_EQ(glyph.bottom, glyph.top + 9);
  // The ring's top row starts at (1, 2): coverage 0, 128, 255.
  EXPECT_EQ(PixelAt(glyph, 1, 2), 0x00FF8040u);
  // Coverage 128 becomes alpha 0x80 and the text colour's channels stay unchanged, so pixels are
  // not premultiplied.
  EXPECT_EQ(PixelAt(glyph, 2, 2), 0x80FF8040u);
  EXPECT_EQ(PixelAt(glyph, 3, 2), 0xFFFF8040u);
  // Compares the region with the stored picture named "plain".
  EXPECT_TRUE(MatchesGolden(glyph, "plain"));
}

TEST_F(FontRendererTest, OutlineAndShadowPixels) {
  struct Case {
    const char* golden;
    int32_t outline;
    int32_t shadow;
    uint8_t lines;
  };
  const Case cases[] = {
      {"outline1", 1, 0, 0},
      {"outline2", 2, 0, 0},
      {"shadow2", 0, 2, 0},
      {"outline1_shadow2", 1, 2, 0},
      {"lines", 0, 0, kStyleUnderline | kStyleStrikeout},
      {"lines_outline1_shadow1", 1, 1, kStyleUnderline | kStyleStrikeout},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    m_renderer->SetOutlineWidth(c.outline);
    m_renderer->SetShadowOffset(c.shadow);
    // The masks convert to bool, so each flag is set from its own bit.
    m_renderer->SetUnderline(c.lines & kStyleUnderline);
    m_renderer->SetStrikeout(c.lines & kStyleStrikeout);
    const CClippedSurface glyph = Glyph();
    // The shadow widens the region on one side and the outline on both sides. For example,
    // outline1_shadow2 gives 8 + 2 + 2 = 12 by 10 + 2 + 2 = 14.
    EXPECT_EQ(glyph.width, 8 + c.shadow + 2 * c.outline);
    EXPECT_EQ(glyph.height, 10 + c.shadow + 2 * c.outline);
    EXPECT_TRUE(MatchesGolden(glyph, c.golden));
  }
}

TEST_F(FontRendererTest, OutlinePixelsByHand) {
  m_renderer->SetOutlineWidth(1);
  const CClippedSurface glyph = Glyph();
  // Full coverage keeps the text colour; half coverage mixes text and
  // outline colours, opaque; outside, the outline colour with the largest
  // coverage of the 3 x 3 square as alpha.
  EXPECT_EQ(PixelAt(glyph, 4, 3), 0xFFFF8040u);  // ring (2, 0): 255
  // The text colour weighs 128 and the outline 127 of 255. Red is 255 * 128 / 255 = 128, green is
  // 128 * 128 / 255 = 64, and blue is (64 * 128 + 255 * 127) / 255 = 159, giving 0xFF80409F.
  const uint32_t mixed = 0xFF000000u | ((0xFF * 128 / 255) << 16) | ((0x80 * 128 / 255) << 8) |
                         ((0x40 * 128 + 0xFF * 127) / 255);
  EXPECT_EQ(PixelAt(glyph, 3, 3), mixed);        // ring (0, 1): 128
  EXPECT_EQ(PixelAt(glyph, 2, 3), 0xFF0000FFu);  // ring (0, 0), a 255 within reach
  EXPECT_EQ(PixelAt(glyph, 2, 2), 0x800000FFu);  // only a 128 within reach
  EXPECT_EQ(PixelAt(glyph, 1, 2), 0x000000FFu);  // nothing within reach
}

TEST_F(FontRendererTest, OutlinesAndShadowsAreHeldToHalfTheSize) {
  // Size 10: at most 5 pixels, however wide the layer asks for.
  m_renderer->SetOutlineWidth(1000);
  m_renderer->SetShadowOffset(1000);
  const CClippedSurface glyph = Glyph();
  // Both effects are held to 5 at size 10, so the region is 8 + 5 + 10 = 23 wide and 10 + 5 + 10 =
  // 25 high.
  EXPECT_EQ(glyph.width, 8 + 5 + 2 * 5);
  EXPECT_EQ(glyph.height, 10 + 5 + 2 * 5);
  EXPECT_EQ(GetMaxGlyphEffect(10), 5);
  // Size 1 still allows one pixel, and size 255 gives 64 rather than 127, so there is also an
  // upper cap.
  EXPECT_EQ(GetMaxGlyphEffect(1), 1);
  EXPECT_EQ(GetMaxGlyphEffect(255), 64);
}

// The outline's spread is the largest coverage of the square within r
// columns and rows; it must match the direct search at every radius,
// including radii wider than the region.
TEST(GlyphPainter, OutlineSpreadMatchesTheDirectSearch) {
  // Width and height differ, so swapping rows and columns would not go unnoticed.
  constexpr int32_t kWidth = 13, kHeight = 9;
  std::vector<uint8_t> bitmap(kWidth * kHeight);
  uint32_t seed = 12345;
  for (uint8_t& v : bitmap) {
    // A linear congruential step makes the bitmap repeatable. A pixel gets coverage from the
    // seed's bits only when (seed >> 16) % 7 is 0, which leaves scattered dots whose squares
    // overlap at the larger radii.
    seed = seed * 1103515245u + 12345u;
    v = (seed >> 16) % 7 == 0 ? static_cast<uint8_t>(seed >> 8) : 0;
  }
  CGlyphBitmap glyph;
  glyph.pixels = bitmap.data();
  // One byte per pixel, with pitch equal to width, so the rows carry no padding.
  glyph.width = glyph.advance = glyph.pitch = kWidth;
  glyph.height = glyph.cellHeight = kHeight;
  glyph.bytesPerPixel = 1;
  CGlyphPaintBuffers buffers;
  // Radii 6 and 7 straddle half the height, and 20 exceeds both dimensions, so squares are clipped
  // on every side.
  for (const int32_t r : {1, 2, 3, 6, 7, 20}) {
    SCOPED_TRACE(r);
    CGlyphStyle style;
    style.outlineWidth = r;
    style.textColour = 0xFFFFFF;
    style.outlineColour = 0;
    // The region grows by r on each side for the outline.
    const CRegionSize region = GetGlyphRegionSize(glyph, style);
    // Four bytes per pixel, with alpha in byte 3 as read below.
    std::vector<uint8_t> pixels(static_cast<size_t>(region.width * region.height * 4));
    PaintGlyph(glyph, style, pixels.data(), region.width * 4, region.width, region.height,
               buffers);
    // Maps region coordinates back to the bitmap, which sits r pixels in. Anything outside the
    // bitmap has zero coverage.
    const auto coverage = [&](int32_t x, int32_t y) -> int32_t {
      x -= r;
      y -= r;
      if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return 0;
      return bitmap[static_cast<size_t>(y * kWidth + x)];
    };
    for (int32_t y = 0; y < region.height; ++y) {
      for (int32_t x = 0; x < region.width; ++x) {
        // Pixels with coverage of their own are drawn in the text colour and skipped. Each other
        // pixel's alpha must equal the largest coverage in its (2r + 1) square.
        if (coverage(x, y) != 0) continue;
        int32_t best = 0;
        for (int32_t j = y - r; j <= y + r; ++j) {
          for (int32_t i = x - r; i <= x + r; ++i) best = std::max(best, coverage(i, j));
        }
        ASSERT_EQ(pixels[static_cast<size_t>((y * region.width + x) * 4 + 3)], best)
            << x << "," << y;
      }
    }
  }
}

TEST_F(FontRendererTest, ShadowLiesUnderTheGlyph) {
  m_renderer->SetShadowOffset(2);
  const CClippedSurface glyph = Glyph();
  // Where the source is transparent nothing changes.
  EXPECT_EQ(PixelAt(glyph, 5, 6), 0x00FF8040u);
  // Over empty pixels: the shadow colour with the source alpha.
  EXPECT_EQ(PixelAt(glyph, 5, 8), 0xFF202020u);
  // Source coverage 128, moved two rows down, gives shadow alpha 0x80.
  EXPECT_EQ(PixelAt(glyph, 4, 8), 0x80202020u);
  // Over an opaque pixel the glyph stays as it was.
  EXPECT_EQ(PixelAt(glyph, 3, 2), 0xFFFF8040u);

  // Half alpha over half alpha (offset 1: ring (0, 3) falls on ring (1, 4)):
  // p = (1 - n) m + n, each channel (shadow m (1 - n) + colour n) / p.
  m_renderer->SetShadowOffset(1);
  const CClippedSurface one = Glyph();
  // p is the result alpha scaled by 255 * 255: 127 * 128 + 255 * 128 = 48896, and 48896 / 255 =
  // 191 = 0xBF.
  const uint32_t p = 127 * 128 + 255 * 128;
  // Blue is (32 * 16256 + 64 * 32640) / 48896 = 53 = 0x35. Green and red are worked out the same
  // way and come to 0x60 and 0xB4.
  const uint32_t b = (0x20 * 128 * 127 + 0x40 * 128 * 255) / p;
  const uint32_t g = (0x20 * 128 * 127 + 0x80 * 128 * 255) / p;
  const uint32_t r = (0x20 * 128 * 127 + 0xFF * 128 * 255) / p;
  EXPECT_EQ(PixelAt(one, 5, 3), (p / 255) << 24 | r << 16 | g << 8 | b);
  // The literal pins the formula's result, so the formula and the pixel can only change together.
  EXPECT_EQ(PixelAt(one, 5, 3), 0xBFB46035u);
}

TEST_F(FontRendererTest, SpacesAreTransparentUnlessUnderlined) {
  struct Case {
    int32_t charset;
    uint16_t code;
  };
  // An ASCII space, plus the ideographic space in Shift_JIS and in Unicode.
  for (const Case& c : {Case{kEncodingShiftJis, 0x20}, Case{kEncodingShiftJis, 0x8140},
                        Case{kEncodingUtf8, 0x3000}}) {
    const uint16_t code = c.code;
    SCOPED_TRACE(code);
    m_renderer->SetCharset(c.charset);
    m_renderer->SetUnderline(false);
    const CClippedSurface plain = Glyph(code);
    // A space still has a region, and every pixel in it is transparent.
    ASSERT_FALSE(plain.IsEmpty());
    for (int32_t y = 0; y < 10; ++y) {
      for (int32_t x = 0; x < 8; ++x) EXPECT_EQ(PixelAt(plain, x, y), 0u);
    }
    m_renderer->SetUnderline(true);
    const CClippedSurface underlined = Glyph(code);
    for (int32_t x = 0; x < 8; ++x) {
      // With underline on, row 8 of the 10-pixel cell is opaque text colour across the width,
      // while row 7 above it stays clear.
      EXPECT_EQ(PixelAt(underlined, x, 8), 0xFFFF8040u);
      EXPECT_EQ(PixelAt(underlined, x, 7) >> 24, 0u);
    }
  }
}

TEST_F(FontRendererTest, TheCacheIsKeyedByEverythingThatChangesPixels) {
  const CClippedSurface first = Glyph();
  const int renders = m_font->renders;
  // Same style, another message layer: one entry, no second rendering.
  auto other = MakeRenderer(std::make_shared<CFixedFont>("fixed"));
  ASSERT_FALSE(other->SetFont("fixed", 10, false, false));
  const CClippedSurface again = other->GetGlyph('A', 0xFF8040, 0x202020, 0x0000FF);
  // Same surface and same position: the cache is shared between renderers, and the unchanged
  // render count shows the font was not asked again.
  EXPECT_EQ(again.surface, first.surface);
  EXPECT_EQ(again.left, first.left);
  EXPECT_EQ(again.top, first.top);
  EXPECT_EQ(m_font->renders, renders);
  EXPECT_EQ(CGlyphCache::Get().GetEntries().size(), 1u);

  // Each change of colour, lines, outline, shadow, size or face is a new entry.
  m_renderer->GetGlyph('A', 0xFFFFFF, 0x202020, 0x0000FF);
  m_renderer->GetGlyph('A', 0xFF8040, 0x000000, 0x0000FF);
  m_renderer->GetGlyph('A', 0xFF8040, 0x202020, 0x000000);
  m_renderer->GetGlyph('B', 0xFF8040, 0x202020, 0x0000FF);
  m_renderer->SetUnderline(true);
  Glyph();
  m_renderer->SetUnderline(false);
  m_renderer->SetOutlineWidth(1);
  Glyph();
  m_renderer->SetOutlineWidth(0);
  m_renderer->SetShadowOffset(1);
  Glyph();
  m_renderer->SetShadowOffset(0);
  ASSERT_FALSE(m_renderer->SetFont("fixed", 11, false, false));
  Glyph();
  ASSERT_FALSE(m_renderer->SetFont("fixed", 10, true, false));
  Glyph();
  // The first glyph plus nine changes gives 10 entries.
  EXPECT_EQ(CGlyphCache::Get().GetEntries().size(), 10u);
}

TEST_F(FontRendererTest, NothingToDrawIsEmptyAndNotCached) {
  // Codes 0 and 0xFFFF draw nothing.
  EXPECT_TRUE(Glyph(0).IsEmpty());
  EXPECT_TRUE(Glyph(0xFFFF).IsEmpty());
  EXPECT_TRUE(Glyph(0xFFFF).IsEmpty());
  // The three requests reach the font twice, and none of them leaves an entry in the cache.
  EXPECT_EQ(m_font->renders, 2);
  EXPECT_TRUE(CGlyphCache::Get().GetEntries().empty());
  auto fresh = MakeRenderer(std::make_shared<CFixedFont>("fixed"));
  EXPECT_TRUE(fresh->GetGlyph('A', 0, 0, 0).IsEmpty());  // no font selected yet
}

TEST_F(FontRendererTest, AFailedSelectionKeepsTheSourceButRecordsTheRequest) {
  // A failed SetFont returns true, yet it records the requested name, size and style while the
  // font selected earlier keeps drawing.
  EXPECT_TRUE(m_renderer->SetFont("other", 20, true, true));
  EXPECT_EQ(m_renderer->GetFaceName(), "other");
  EXPECT_EQ(m_renderer->GetSize(), 20);
  EXPECT_EQ(m_renderer->GetStyle(), kStyleBold | kStyleItalic);
  EXPECT_EQ(m_renderer->GetCurrentFont(), m_font);
  EXPECT_FALSE(Glyph().IsEmpty());
}

TEST_F(GlyphCacheTest, AtlasRegionsFillRowsThenPages) {
  int64_t bytes = 0;
  // The constructor opens the first 512 by 512 page at 4 bytes per pixel and adds its size to the
  // byte counter.
  CFontAtlas atlas(SurfaceFactory(), bytes);
  EXPECT_EQ(bytes, 512 * 512 * 4);
  const CClippedSurface a = atlas.Allocate(300, 40, SurfaceFactory(), bytes);
  const CClippedSurface b = atlas.Allocate(300, 20, SurfaceFactory(), bytes);
  EXPECT_EQ(a.left, 0);
  EXPECT_EQ(a.top, 0);
  EXPECT_EQ(b.left, 0);
  // A 300-wide region no longer fits beside a, so a new row starts one pixel below a's 40 rows, at
  // 41.
  EXPECT_EQ(b.top, 41);
  const CClippedSurface c = atlas.Allocate(100, 30, SurfaceFactory(), bytes);
  // c fits beside b on that row, one pixel past b's 300 columns.
  EXPECT_EQ(c.left, 301);
  EXPECT_EQ(c.top, 41);
  EXPECT_EQ(c.surface, a.surface);
  // 41 + 480 > 512: a new page.
  const CClippedSurface d = atlas.Allocate(10, 480, SurfaceFactory(), bytes);
  EXPECT_NE(d.surface, a.surface);
  EXPECT_EQ(d.left, 0);
  EXPECT_EQ(d.top, 0);
  // The second page doubles the byte count.
  EXPECT_EQ(bytes, 2 * 512 * 512 * 4);
}

TEST_F(GlyphCacheTest, SizesShareAtlasFamiliesByEight) {
  bool cached = false;
  CGlyphCache& cache = CGlyphCache::Get();
  // The arguments are size, width and height. Sizes 8 and 15 share a family because each family
  // spans eight sizes, and 16 starts the next family.
  const CClippedSurface a = cache.Allocate(8, 10, 10, SurfaceFactory(), cached);
  const CClippedSurface b = cache.Allocate(15, 10, 10, SurfaceFactory(), cached);
  const CClippedSurface c = cache.Allocate(16, 10, 10, SurfaceFactory(), cached);
  EXPECT_EQ(a.surface, b.surface);
  EXPECT_NE(a.surface, c.surface);
  EXPECT_TRUE(cached);
  // Larger than a page: a surface of its own.
  const CClippedSurface huge = cache.Allocate(200, 600, 20, SurfaceFactory(), cached);
  // A 600-wide region exceeds the 512-wide page, so it gets a surface of its own, yet it is still
  // reported as cached.
  EXPECT_EQ(huge.surface->GetWidth(), 600);
  EXPECT_TRUE(cached);
}

TEST_F(GlyphCacheTest, PastTheBudgetGlyphsAreDrawnButNotCached) {
  // One page is allowed: after it less than 1 MiB of the budget is left.
  CGlyphCache::Get().SetBudget(512 * 512 * 4 + 0x100000 - 1);
  auto font = std::make_shared<CFixedFont>("fixed");
  auto renderer = MakeRenderer(font);
  ASSERT_FALSE(renderer->SetFont("fixed", 10, false, false));
  EXPECT_FALSE(renderer->GetGlyph('A', 0xFFFFFF, 0, 0).IsEmpty());
  EXPECT_EQ(CGlyphCache::Get().GetEntries().size(), 1u);
  // 'B' still draws, on its own 8-pixel-wide surface. It is not entered even though the page has
  // room, because less than 1 MiB of the budget remains.
  const CClippedSurface own = renderer->GetGlyph('B', 0xFFFFFF, 0, 0);
  EXPECT_FALSE(own.IsEmpty());
  EXPECT_EQ(own.surface->GetWidth(), 8);
  EXPECT_EQ(CGlyphCache::Get().GetEntries().size(), 1u);
  // The atlas stays at one page.
  EXPECT_EQ(CGlyphCache::Get().GetAtlasBytes(), 512 * 512 * 4);
}

TEST(FontRendererDecode, CharacterCodesByCharset) {
  struct Case {
    int32_t charset;
    std::string text;
    uint16_t code;
  };
  // Shift_JIS lead and trail bytes combine into one big-endian 16-bit code, 0xA1 stays a single
  // byte, and a lead byte with nothing after it gives 0x8100. EUC-JP pairs combine the same way.
  // UTF-8 yields the code point, or the first UTF-16 unit when the code point is above 16 bits.
  // Empty text gives 0.
  const Case cases[] = {
      {kEncodingShiftJis, "A", 0x41},
      {kEncodingShiftJis, "\x82\xA0", 0x82A0},
      {kEncodingShiftJis, "\xE0\x40", 0xE040},
      {kEncodingShiftJis, "\xA1", 0xA1},
      {kEncodingShiftJis, "\x81", 0x8100},
      {kEncodingEucJp, "\xA4\xA2", 0xA4A2},
      {kEncodingEucJp, "\x8E\xB1", 0x8EB1},
      {kEncodingUtf8, "\xE3\x81\x82", 0x3042},
      {kEncodingUtf8, "\xF0\x9F\x98\x80", 0xD83D},
      {kEncodingUtf8, "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CFontRenderer::DecodeChar(c.charset, c.text), c.code) << c.text;
}

}  // namespace
}  // namespace velmora
