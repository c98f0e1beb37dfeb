#pragma once
// A glyph source with a fixed, hand-made bitmap, and a fixture that starts
// every test with an empty glyph cache.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fonts/font.h"
#include "fonts/font_renderer.h"
#include "fonts/glyph_cache.h"

namespace velmora {

// Accepts only its own face name; every code but 0xFFFF renders the same
// 5 x 5 ring with soft corners (coverage 0, 128 and 255) at (1, 2) in an
// advance x cell box.
class CFixedFont : public CFont {
 public:
  explicit CFixedFont(std::string face, int32_t advance = 8, int32_t cell = 10)
      : m_face(std::move(face)), m_advance(advance), m_cell(cell) {
    m_underlinePosition = cell - 2;
    m_underlineSize = 1;
    m_strikeoutPosition = cell / 2;
    m_strikeoutSize = 1;
  }
  bool Select(std::string_view faceName, int32_t, uint8_t size, bool, bool, bool) override {
    ++selects;
    if (faceName != m_face) return true;
    m_size = size;
    return false;
  }
  bool RenderGlyph(uint16_t code, CGlyphBitmap& glyph) override {
    ++renders;
    if (code == 0xFFFF) return true;
    glyph = CGlyphBitmap();
    glyph.advance = m_advance;
    glyph.cellHeight = m_cell;
    if (code == 0x20 || code == 0x3000 || code == 0x8140) return false;
    glyph.pixels = kRing;
    glyph.left = 1;
    glyph.top = 2;
    glyph.width = 5;
    glyph.height = 5;
    glyph.pitch = 5;
    glyph.bytesPerPixel = 1;
    glyph.Normalize();
    return false;
  }

  static constexpr uint8_t kRing[25] = {
      0,   128, 255, 128, 0,    //
      128, 255, 0,   255, 128,  //
      255, 0,   0,   0,   255,  //
      128, 255, 0,   255, 128,  //
      0,   128, 255, 128, 0,
  };
  int selects = 0;
  int renders = 0;

 private:
  std::string m_face;
  int32_t m_advance;
  int32_t m_cell;
};

class GlyphCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CGlyphCache::Get().Clear();
    CGlyphCache::Get().SetBudget(0);
  }
  void TearDown() override {
    CGlyphCache::Get().Clear();
    CGlyphCache::Get().SetBudget(0);
  }

  static std::shared_ptr<CFontRenderer> MakeRenderer(std::shared_ptr<CFont> font) {
    return std::make_shared<CFontRenderer>(std::vector<std::shared_ptr<CFont>>{std::move(font)},
                                           SurfaceFactory());
  }
  // The B, G, R, A word of the glyph's pixel (x, y).
  static uint32_t PixelAt(const CClippedSurface& glyph, int32_t x, int32_t y) {
    return static_cast<uint32_t>(glyph.surface->GetPixel(static_cast<int32_t>(glyph.left) + x,
                                                         static_cast<int32_t>(glyph.top) + y));
  }
};

}  // namespace velmora
