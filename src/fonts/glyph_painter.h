#pragma once
// Paints one glyph bitmap into a region of 32-bit pixels (bytes B, G, R, A,
// straight alpha) with underline, strike-out, outline and drop shadow. The
// region is advance + shadow + 2 * outline wide and cell height + shadow +
// 2 * outline tall; the glyph sits at (outline + left, outline + top).

#include <cstdint>
#include <vector>

#include "fonts/font.h"

namespace velmora {

struct CGlyphStyle {
  int32_t shadowOffset = 0;
  int32_t outlineWidth = 0;
  bool underline = false;
  bool strikeout = false;
  // Rows counted from the region's top, as the font gives them.
  int32_t underlinePosition = 0;
  int32_t underlineSize = 0;
  int32_t strikeoutPosition = 0;
  int32_t strikeoutSize = 0;
  // 0xRRGGBB.
  uint32_t textColour = 0xFFFFFF;
  uint32_t shadowColour = 0;
  uint32_t outlineColour = 0;
};

struct CRegionSize {
  int32_t width = 0;
  int32_t height = 0;
};

// The widest outline or shadow a glyph of `size` pixels takes: half the
// size, at most kMaxGlyphEffect, at least 1 (the outline of the "outline"
// style). Wider ones cost time and atlas room out of all proportion to the
// glyph and are refused by the font tags.
inline constexpr int32_t kMaxGlyphEffect = 64;
int32_t GetMaxGlyphEffect(int32_t size);

CRegionSize GetGlyphRegionSize(const CGlyphBitmap& glyph, const CGlyphStyle& style);

// Scratch rows reused from glyph to glyph.
struct CGlyphPaintBuffers {
  std::vector<uint8_t> coverage;
  std::vector<uint8_t> spread;
  std::vector<uint8_t> rowMax;
  std::vector<uint8_t> blockHead;
  std::vector<uint8_t> blockTail;
};

// Writes every pixel of the width x height region at `pixels` (rows `pitch`
// bytes apart).
void PaintGlyph(const CGlyphBitmap& glyph, const CGlyphStyle& style, uint8_t* pixels, int32_t pitch,
                int32_t width, int32_t height, CGlyphPaintBuffers& buffers);

}  // namespace velmora
