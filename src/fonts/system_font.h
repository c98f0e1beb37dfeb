#pragma once
// CSystemFont: glyphs of a font installed on the system. The face name is a
// family name (in the font's charset); the common Japanese Windows names are
// substituted by installed Japanese fonts (system_font_catalog.h). Glyphs
// are rasterised with FreeType and keep the rules games were made with: the
// face is sized by its cell height, the line metrics come from the font's
// tables, a space never fails, and coverage has 65 grey levels spread over
// 0..255. A character the installed font lacks is drawn, on the same
// baseline, from the Japanese font that stands in for "ＭＳ ゴシック", as
// Windows links fonts for Japanese text.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/free_type_font.h"

namespace velmora {

class CSystemFont : public CFont {
 public:
  CSystemFont();
  ~CSystemFont() override;

  bool Select(std::string_view faceName, int32_t gdiCharSet, uint8_t size, bool bold, bool italic,
              bool monochrome) override;
  bool RenderGlyph(uint16_t code, CGlyphBitmap& glyph) override;
  bool RenderUprightGlyph(uint16_t code, bool needsForm, CGlyphBitmap& glyph) override;

  // The family the current selection resolved to (UTF-8; empty when none).
  const std::string& GetFamily() const { return m_family; }
  int32_t GetAscent() const { return m_ascent; }
  int32_t GetSpaceAdvance() const { return m_spaceAdvance; }

 private:
  void Release();
  // The face that draws the character (this font's, or the Japanese
  // stand-in's for a character it lacks) and the glyph's index there.
  CFreeTypeFont::COneFont* FindGlyph(char16_t unit, uint32_t& index);
  // Rows padded to four bytes in the glyph buffer, 65 grey levels spread
  // over 0..255.
  void SpreadGreyLevels(CGlyphBitmap& glyph);

  std::shared_ptr<CFreeTypeFont::COneFont> m_font;
  std::shared_ptr<CFreeTypeFont::COneFont> m_fallback;
  std::string m_family;
  bool m_bold = false;
  bool m_italic = false;
  bool m_monochrome = false;
  // What is asked of FreeType: the cell height, or the em of a stand-in.
  int32_t m_requestSize = 0;
  bool m_byEm = false;
  int32_t m_ascent = 0;
  int32_t m_spaceAdvance = 0;
  int32_t m_fullWidthSpaceAdvance = 0;
  std::vector<uint8_t> m_buffer;
  std::vector<uint8_t> m_converted;
};

// GDI's 65 grey levels spread over 0..255: v below 64 becomes v * 4, 64
// becomes 255.
uint8_t RescaleGreyLevel(uint8_t level);
// The grey level (0..64) nearest to an eight-bit coverage.
uint8_t CoverageToGreyLevel(uint8_t coverage);

}  // namespace velmora
