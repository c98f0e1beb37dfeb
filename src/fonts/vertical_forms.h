#pragma once
// Vertical writing. A vertical line is laid out as a horizontal one and
// turned by 90 degrees as a whole, which is right for Latin runs; Japanese
// characters must stand upright in it instead, and punctuation and brackets
// take the vertical forms the font provides (its OpenType `vert`
// substitutes, looked up through HarfBuzz). An upright glyph is drawn in its
// own upright cell and then turned the other way, so that it stands upright
// once the line is turned.

#include <cstdint>
#include <memory>
#include <vector>

#include "fonts/font.h"

struct FT_FaceRec_;
struct hb_font_t;

namespace velmora {

// How a character stands in a vertical line.
enum class EVerticalStand {
  // Turned with the line (Latin letters, digits, half-width symbols).
  kTurned,
  // Upright, in its vertical form when the font has one (ideographs, kana,
  // the Japanese comma and full stop, full-width letters).
  kUpright,
  // Upright only in its vertical form; without one it is turned, which is
  // how such a character (a bracket, a long dash, the prolonged sound mark)
  // reads down a line.
  kUprightIfForm,
};

// For a UTF-16 unit.
EVerticalStand GetVerticalStand(char16_t unit);

// The `vert` substitutes of one face. Holds a reference to the FreeType
// face, so it must go before the face's library does.
class CVerticalForms {
 public:
  explicit CVerticalForms(FT_FaceRec_* face);
  ~CVerticalForms();
  CVerticalForms(const CVerticalForms&) = delete;
  CVerticalForms& operator=(const CVerticalForms&) = delete;

  // The glyph index of the character's vertical form; 0 when the font has
  // none (or the character is not in the font).
  uint32_t Find(char16_t unit) const;

 private:
  FT_FaceRec_* m_face;
  hb_font_t* m_font = nullptr;
};

// Turns an upright glyph (advance = the cell's width across the line,
// cellHeight = its advance down the line) by 90 degrees counter-clockwise,
// into the glyph that the line's turn sets upright. One-byte or four-byte
// samples; the turned rows go to `rows`, which the result points into.
CGlyphBitmap TurnUprightGlyph(const CGlyphBitmap& upright, std::vector<uint8_t>& rows);

}  // namespace velmora
