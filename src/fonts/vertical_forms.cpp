/*
 * Sorts UTF-16 units into how they stand in a vertical line, using a sorted range table. It also
 * finds a font's `vert` substitute glyph by shaping a single character top-to-bottom with HarfBuzz
 * over the FreeType face, and turns an upright glyph bitmap a quarter turn. GetVerticalStand is a
 * pure lookup. CVerticalForms builds its HarfBuzz font in the constructor and frees it in the
 * destructor, and Find depends on that font. TurnUprightGlyph writes its pixels into a buffer the
 * caller owns, which must outlive the bitmap it returns.
 */
#include "fonts/vertical_forms.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <cstring>
#include <iterator>

namespace velmora {
namespace {

// One table entry: an inclusive range of units that all share one stand.
struct CRange {
  char16_t first;
  char16_t last;
  EVerticalStand stand;
};

// Short aliases that keep the table rows compact.
constexpr EVerticalStand kU = EVerticalStand::kUpright;
constexpr EVerticalStand kF = EVerticalStand::kUprightIfForm;

// Characters that do not simply turn with the line, in ascending order and
// not overlapping; everything else turns. After the Unicode vertical
// orientation property, with the rotated-in-vertical-form characters of
// Japanese text upright only through their form.
constexpr CRange kStands[] = {
    {0x00A7, 0x00A7, kU}, {0x00A9, 0x00A9, kU}, {0x00AE, 0x00AE, kU}, {0x00B1, 0x00B1, kU},
    {0x00BC, 0x00BE, kU}, {0x00D7, 0x00D7, kU}, {0x00F7, 0x00F7, kU}, {0x1100, 0x11FF, kU},
    {0x2013, 0x2015, kF}, {0x2016, 0x2016, kU}, {0x2020, 0x2021, kU}, {0x2025, 0x2026, kF},
    {0x2030, 0x2031, kU}, {0x203B, 0x203C, kU}, {0x2047, 0x2049, kU}, {0x2100, 0x218F, kU},
    {0x2460, 0x24FF, kU}, {0x25A0, 0x25FF, kU}, {0x2600, 0x26FF, kU}, {0x2E3A, 0x2E3B, kF},
    {0x2E80, 0x3007, kU}, {0x3008, 0x3011, kF}, {0x3012, 0x3013, kU}, {0x3014, 0x301F, kF},
    {0x3020, 0x302F, kU}, {0x3030, 0x3030, kF}, {0x3031, 0x309F, kU}, {0x30A0, 0x30A0, kF},
    {0x30A1, 0x30FB, kU}, {0x30FC, 0x30FC, kF}, {0x30FD, 0xA4CF, kU}, {0xAC00, 0xD7AF, kU},
    {0xE000, 0xFAFF, kU}, {0xFE10, 0xFE1F, kU}, {0xFE30, 0xFE4F, kU}, {0xFF01, 0xFF07, kU},
    {0xFF08, 0xFF09, kF}, {0xFF0A, 0xFF0C, kU}, {0xFF0D, 0xFF0D, kF}, {0xFF0E, 0xFF19, kU},
    {0xFF1A, 0xFF1E, kF}, {0xFF1F, 0xFF3A, kU}, {0xFF3B, 0xFF3B, kF}, {0xFF3C, 0xFF3C, kU},
    {0xFF3D, 0xFF3D, kF}, {0xFF3E, 0xFF3E, kU}, {0xFF3F, 0xFF3F, kF}, {0xFF40, 0xFF5A, kU},
    {0xFF5B, 0xFF60, kF}, {0xFF61, 0xFF6F, kU}, {0xFF70, 0xFF70, kF}, {0xFF71, 0xFF9F, kU},
    {0xFFE0, 0xFFE2, kU}, {0xFFE3, 0xFFE3, kF}, {0xFFE4, 0xFFE7, kU},
};

// The script HarfBuzz is told when shaping a single unit: hiragana, katakana (the full-width block
// and the half-width katakana FF66–FF9F), and Han for every other unit.
hb_script_t ScriptOf(char16_t unit) {
  if (unit >= 0x3040 && unit <= 0x309F) return HB_SCRIPT_HIRAGANA;
  if ((unit >= 0x30A0 && unit <= 0x30FF) || (unit >= 0xFF66 && unit <= 0xFF9F)) {
    return HB_SCRIPT_KATAKANA;
  }
  return HB_SCRIPT_HAN;
}

}  // namespace

EVerticalStand GetVerticalStand(char16_t unit) {
  // upper_bound finds the first range starting after the unit, so only the range before it can
  // hold the unit. For U+3009 it lands on {0x3012…}, and the previous range {0x3008, 0x3011, kF}
  // holds it, giving kUprightIfForm.
  const auto it = std::upper_bound(std::begin(kStands), std::end(kStands), unit,
                                   [](char16_t u, const CRange& r) { return u < r.first; });
  // Units below the first range, such as 'A' (0x41), are turned.
  if (it == std::begin(kStands)) return EVerticalStand::kTurned;
  const CRange& range = *std::prev(it);
  // A unit past the range's end lies in a gap and turns; 0x00A8 falls after {0x00A7, 0x00A7}.
  return unit <= range.last ? range.stand : EVerticalStand::kTurned;
}

CVerticalForms::CVerticalForms(FT_FaceRec_* face) : m_face(face) {
  // With no face, m_font stays null and Find returns 0 for every unit.
  if (!face) return;
  // The HarfBuzz face reads the font's tables through FreeType and holds a
  // reference to the face.
  hb_face_t* hbFace = hb_ft_face_create_referenced(face);
  m_font = hb_font_create(hbFace);
  // Drops the constructor's reference; the HarfBuzz font keeps its own.
  hb_face_destroy(hbFace);
}

CVerticalForms::~CVerticalForms() {
  if (m_font) hb_font_destroy(m_font);
}

uint32_t CVerticalForms::Find(char16_t unit) const {
  if (!m_font || unit == 0) return 0;
  const FT_UInt plain = FT_Get_Char_Index(m_face, unit);
  // A character missing from the font has no vertical form either.
  if (plain == 0) return 0;
  hb_buffer_t* buffer = hb_buffer_create();
  const uint32_t codepoint = unit;
  // A single codepoint as the whole text, cluster 0.
  hb_buffer_add_codepoints(buffer, &codepoint, 1, 0, 1);
  hb_buffer_set_direction(buffer, HB_DIRECTION_TTB);
  hb_buffer_set_script(buffer, ScriptOf(unit));
  hb_buffer_set_language(buffer, hb_language_from_string("ja", -1));
  const hb_feature_t vert{HB_TAG('v', 'e', 'r', 't'), 1, HB_FEATURE_GLOBAL_START,
                          HB_FEATURE_GLOBAL_END};
  hb_shape(m_font, buffer, &vert, 1);
  unsigned int count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  // A result that splits or merges glyphs counts as no form.
  const uint32_t glyph = count == 1 ? info[0].codepoint : 0;
  hb_buffer_destroy(buffer);
  // Without a `vert` substitute, shaping gives back the plain glyph, so equality means the font
  // has no vertical form.
  return glyph != plain ? glyph : 0;
}

// Upright row a, column width-1-b becomes turned row b, column a. For an upright glyph 3 wide and
// 2 high, the turned one is 2 wide and 3 high, and its row 0 reads the upright's rightmost column
// from top to bottom.
CGlyphBitmap TurnUprightGlyph(const CGlyphBitmap& upright, std::vector<uint8_t>& rows) {
  CGlyphBitmap turned;
  // Down the upright cell is along the line; right to left across it is
  // down the line's band.
  turned.advance = upright.cellHeight;
  turned.cellHeight = upright.advance;
  turned.left = upright.top;
  // The space right of the glyph in the upright cell becomes the space above it: advance 20, left
  // 2, width 14 gives top 4.
  turned.top = upright.advance - (upright.left + upright.width);
  turned.width = upright.height;
  turned.height = upright.width;
  turned.bytesPerPixel = upright.bytesPerPixel;
  const int32_t bytes = upright.bytesPerPixel;
  // Missing pixels, a zero sample size or an empty glyph give an empty bitmap that keeps the
  // turned metrics.
  if (upright.pixels && bytes > 0 && turned.width > 0 && turned.height > 0) {
    turned.pitch = turned.width * bytes;
    // Reassigning `rows` can reallocate it, which leaves any earlier result that points into it
    // dangling.
    rows.assign(static_cast<size_t>(turned.pitch) * static_cast<size_t>(turned.height), 0);
    for (int32_t b = 0; b < turned.height; ++b) {
      uint8_t* target = rows.data() + static_cast<std::ptrdiff_t>(b) * turned.pitch;
      const int32_t i = upright.width - 1 - b;
      for (int32_t a = 0; a < turned.width; ++a) {
        const uint8_t* source = upright.pixels + static_cast<std::ptrdiff_t>(a) * upright.pitch +
                                static_cast<std::ptrdiff_t>(i) * bytes;
        std::memcpy(target + static_cast<std::ptrdiff_t>(a) * bytes, source,
                    static_cast<size_t>(bytes));
      }
    }
    turned.pixels = rows.data();
  } else {
    turned.pixels = nullptr;
    turned.width = turned.height = 0;
    turned.bytesPerPixel = 0;
  }
  turned.Normalize();
  return turned;
}

}  // namespace velmora
