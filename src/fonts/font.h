#pragma once
// CFont: a source of glyphs. It turns one character code into one glyph
// bitmap with its metrics. Three sources exist (a font file of the data set,
// a pre-rendered font, an installed font); a glyph renderer tries them in a
// fixed order when a message layer asks for a face.
//
// A character code is the code unit of one character of the script text: in
// Shift_JIS mode a single byte or lead * 256 + trail (0x8140 is the
// full-width space); in UTF-8 mode a UTF-16 code unit (0x3000).

#include <cstdint>
#include <string_view>

namespace velmora {

// What RenderGlyph hands back. `pixels` belongs to the source and stays valid
// until its next call.
struct CGlyphBitmap {
  const uint8_t* pixels = nullptr;
  int32_t advance = 0;
  int32_t cellHeight = 0;
  // Offset of the bitmap inside the character cell.
  int32_t left = 0;
  int32_t top = 0;
  int32_t width = 0;
  int32_t height = 0;
  // 0 no bitmap, 1 eight-bit coverage, 4 B, G, R, A colour.
  int32_t bytesPerPixel = 0;
  int32_t pitch = 0;

  // The rule every source ends a successful call with: the bitmap never
  // starts before the cell, and the cell holds the whole bitmap.
  void Normalize();
};

// Windows character-set number the glyph renderer selects faces with.
inline constexpr int32_t kShiftJisCharSet = 128;

class CFont {
 public:
  CFont();
  virtual ~CFont();
  CFont(const CFont&) = delete;
  CFont& operator=(const CFont&) = delete;

  // Selects a face and size; true on failure.
  virtual bool Select(std::string_view faceName, int32_t gdiCharSet, uint8_t size, bool bold,
                      bool italic, bool monochrome) = 0;
  virtual int32_t GetCharset() const;
  virtual void SetCharset(int32_t charset);
  // True on failure (nothing to draw for that character).
  virtual bool RenderGlyph(uint16_t code, CGlyphBitmap& glyph) = 0;
  // The glyph as it stands upright in a vertical line, in the font's
  // vertical form when it has one: advance is the width of its upright cell
  // (across the line), cellHeight its advance down the line. With
  // `needsForm` a character without a vertical form fails, so that it turns
  // with the line instead. True on failure. Sources without vertical
  // metrics or forms draw the horizontal glyph centred in a square cell as
  // wide as the cell is high.
  virtual bool RenderUprightGlyph(uint16_t code, bool needsForm, CGlyphBitmap& glyph);
  virtual uint8_t GetSize() const;
  virtual int32_t GetStrikeoutSize() const;
  virtual int32_t GetStrikeoutPosition() const;
  virtual int32_t GetUnderlineSize() const;
  virtual int32_t GetUnderlinePosition() const;

 protected:
  // Whether `code` is the ASCII space or the full-width space of the charset.
  bool IsFullWidthSpace(uint16_t code) const;

  int32_t m_charset;
  uint8_t m_size = 0;
  int32_t m_strikeoutSize = 0;
  int32_t m_strikeoutPosition = 0;
  int32_t m_underlineSize = 0;
  int32_t m_underlinePosition = 0;
};

// The UTF-16 unit of a character code of `charset`: Shift_JIS codes above
// 0x7F are converted (a code of 0x100 or more as its two bytes); UTF-8 codes
// are UTF-16 already. 0 when the code does not convert.
char16_t CharacterCodeToUtf16(int32_t charset, uint16_t code);

}  // namespace velmora
