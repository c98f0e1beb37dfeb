#pragma once
// A fixed font for text tests and benchmarks, so that layouts never depend
// on the fonts installed on the machine.
//
// CBoxFont accepts the face "box": an ASCII character advances by half the
// size, any other by the whole size; the cell is `size` high and every
// character but the spaces is a filled box one pixel inside its cell.

#include <cstdint>
#include <string_view>
#include <vector>

#include "fonts/font.h"

namespace velmora {

class CBoxFont : public CFont {
 public:
  bool Select(std::string_view face, int32_t, uint8_t size, bool, bool, bool) override {
    if (face != "box" || size == 0) return true;
    m_size = size;
    return false;
  }
  bool RenderGlyph(uint16_t code, CGlyphBitmap& glyph) override {
    glyph = CGlyphBitmap();
    glyph.advance = code < 0x80 ? m_size / 2 : m_size;
    glyph.cellHeight = m_size;
    if (code == 0x20 || code == 0x3000 || code == 0x8140) return false;
    m_pixels.assign(static_cast<size_t>(glyph.advance * m_size), 0);
    for (int32_t y = 1; y + 1 < m_size; ++y) {
      for (int32_t x = 1; x + 1 < glyph.advance; ++x) m_pixels[y * glyph.advance + x] = 255;
    }
    glyph.pixels = m_pixels.data();
    glyph.width = glyph.advance;
    glyph.height = m_size;
    glyph.pitch = glyph.advance;
    glyph.bytesPerPixel = 1;
    glyph.Normalize();
    return false;
  }

 private:
  std::vector<uint8_t> m_pixels;
};

}  // namespace velmora
