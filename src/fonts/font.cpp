/*
 * Holds the rules and defaults that every glyph source shares. Normalize fits a bitmap inside its
 * cell. The base upright rendering centres a horizontal glyph in a square cell.
 * CharacterCodeToUtf16 turns a script character code into one UTF-16 unit.
 */
#include "fonts/font.h"

#include <algorithm>
#include <string>

#include "storage/encoding.h"

namespace velmora {

// Negative offsets are raised to 0, and the cell is widened to hold the whole bitmap: left -2,
// width 10 and advance 8 give left 0 and advance 10.
void CGlyphBitmap::Normalize() {
  left = std::max(left, 0);
  top = std::max(top, 0);
  advance = std::max(advance, left + width);
  cellHeight = std::max(cellHeight, top + height);
}

// The engine-wide character set: UTF-8 games give 2, every other game 0.
CFont::CFont()
    : m_charset(GetDefaultNameEncoding() == kEncodingUtf8 ? kEncodingUtf8 : kEncodingShiftJis) {}

CFont::~CFont() = default;

int32_t CFont::GetCharset() const { return m_charset; }
void CFont::SetCharset(int32_t charset) { m_charset = charset; }
uint8_t CFont::GetSize() const { return m_size; }
int32_t CFont::GetStrikeoutSize() const { return m_strikeoutSize; }
int32_t CFont::GetStrikeoutPosition() const { return m_strikeoutPosition; }
int32_t CFont::GetUnderlineSize() const { return m_underlineSize; }
int32_t CFont::GetUnderlinePosition() const { return m_underlinePosition; }

// This base has no vertical forms, so with needsForm it fails at once. Otherwise a cell 24 high
// and a glyph advance of 12 move left by 6 and make the advance 24.
bool CFont::RenderUprightGlyph(uint16_t code, bool needsForm, CGlyphBitmap& glyph) {
  if (needsForm || RenderGlyph(code, glyph)) return true;
  const int32_t cell = glyph.cellHeight;
  glyph.left += (cell - glyph.advance) / 2;
  glyph.advance = cell;
  glyph.Normalize();
  return false;
}

bool CFont::IsFullWidthSpace(uint16_t code) const {
  return code == 0x3000 || (m_charset == kEncodingShiftJis && code == 0x8140);
}

char16_t CharacterCodeToUtf16(int32_t charset, uint16_t code) {
  if (charset != kEncodingShiftJis || code <= 0x7F) return code;
  std::string bytes;
  if (code >= 0x100) bytes.push_back(static_cast<char>(code >> 8));
  bytes.push_back(static_cast<char>(code & 0xFF));
  const std::u16string text = ShiftJisToUtf16(bytes);
  return text.empty() ? 0 : text.front();
}

}  // namespace velmora
