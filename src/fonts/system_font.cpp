#include "fonts/system_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cstddef>
#include <map>

#include "fonts/system_font_catalog.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// Installed faces by file and face index, shared by every CSystemFont.
std::map<std::string, std::weak_ptr<CFreeTypeFont::COneFont>>& SystemFaces() {
  static std::map<std::string, std::weak_ptr<CFreeTypeFont::COneFont>> faces;
  return faces;
}

std::shared_ptr<CFreeTypeFont::COneFont> OpenSystemFace(const CSystemFace& where) {
  const std::string key = where.path + "#" + std::to_string(where.index);
  auto& faces = SystemFaces();
  if (auto font = faces[key].lock()) return font;
  auto font = std::make_shared<CFreeTypeFont::COneFont>(where.path, where.index);
  if (!font->IsValid()) return nullptr;
  faces[key] = font;
  return font;
}

int32_t ScaleRounded(FT_Long units, FT_Fixed scale) {
  return static_cast<int32_t>((FT_MulFix(units, scale) + 32) >> 6);
}

}  // namespace

uint8_t RescaleGreyLevel(uint8_t level) {
  return level >= 64 ? 255 : static_cast<uint8_t>(level * 4);
}

uint8_t CoverageToGreyLevel(uint8_t coverage) {
  return static_cast<uint8_t>((coverage * 64 + 127) / 255);
}

CSystemFont::CSystemFont() {
  // Read the installed families once per process, as the first source made.
  CSystemFontCatalog::Get().GetFamilies();
}

CSystemFont::~CSystemFont() = default;

void CSystemFont::Release() {
  m_font.reset();
  m_fallback.reset();
  m_family.clear();
  m_buffer.clear();
  m_buffer.shrink_to_fit();
}

bool CSystemFont::Select(std::string_view faceName, int32_t /*gdiCharSet*/, uint8_t size, bool bold,
                         bool italic, bool monochrome) {
  // The previous font goes first, whether or not the new one is found.
  Release();
  std::string name;
  if (m_charset == kEncodingShiftJis) {
    name = ShiftJisToUtf8(faceName);
  } else if (m_charset == kEncodingUtf8) {
    name = std::string(faceName);
  } else {
    return true;
  }
  // "@" names the vertical variant of a family; it is drawn from the same
  // font as the family.
  if (name.starts_with('@')) name.erase(0, 1);
  const std::optional<CSystemFace> where = CSystemFontCatalog::Get().Resolve(name);
  if (!where) return true;
  std::shared_ptr<CFreeTypeFont::COneFont> font = OpenSystemFace(*where);
  // A stand-in's em is what the Windows family's would be; a family named
  // as itself is sized by its cell height, as Windows sizes fonts.
  m_byEm = where->emPerSize > 0;
  m_requestSize =
      m_byEm ? std::max(1, static_cast<int32_t>(size * where->emPerSize + 0.5)) : int32_t{size};
  if (!font || font->RequestSize(m_requestSize, m_byEm)) return true;
  m_font = std::move(font);
  m_family = where->family;
  m_size = size;
  m_bold = bold;
  m_italic = italic;
  m_monochrome = monochrome;

  const FT_Face face = m_font->GetFace();
  const FT_Size_Metrics& metrics = face->size->metrics;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
  m_ascent = ScaleRounded(face->ascender, metrics.y_scale);
  if (m_byEm) {
    // The baseline sits where the Windows family has it: below the top of
    // the font's em box (its typographic box when that is one em, as in
    // Japanese fonts, else its ascender's share of its own cell), plus the
    // room the Windows family has above that box.
    const FT_Long em = face->units_per_EM;
    const bool emBox = os2 && os2->version != 0xFFFF && os2->sTypoAscender > 0 &&
                       os2->sTypoAscender - os2->sTypoDescender == em;
    const FT_Long cell = face->ascender - face->descender;
    const FT_Long boxAscent =
        emBox ? os2->sTypoAscender : (cell > 0 ? face->ascender * em / cell : face->ascender);
    m_ascent = ScaleRounded(boxAscent, metrics.y_scale) +
               static_cast<int32_t>((size - m_requestSize) * where->extraAbove + 0.5);
  }
  m_underlineSize = std::max(1, ScaleRounded(face->underline_thickness, metrics.y_scale));
  m_underlinePosition = m_ascent - ScaleRounded(face->underline_position, metrics.y_scale);
  // An underline below the cell would never be drawn: its last rows are the
  // cell's last rows then.
  if (m_underlinePosition + m_underlineSize > size) {
    m_underlinePosition = std::max(0, size - m_underlineSize);
  }
  if (os2 && os2->version != 0xFFFF) {
    m_strikeoutSize = std::max(1, ScaleRounded(os2->yStrikeoutSize, metrics.y_scale));
    m_strikeoutPosition = m_ascent - ScaleRounded(os2->yStrikeoutPosition, metrics.y_scale);
    m_spaceAdvance = ScaleRounded(os2->xAvgCharWidth, metrics.x_scale);
  } else {
    m_strikeoutSize = m_underlineSize;
    m_strikeoutPosition = m_ascent - m_ascent * 3 / 10;
    m_spaceAdvance = 0;
  }
  if (m_spaceAdvance <= 0) m_spaceAdvance = (size + 1) / 2;
  m_fullWidthSpaceAdvance = 2 * m_spaceAdvance;
  const size_t capacity = 2u * size * size;
  if (m_buffer.size() < capacity) m_buffer.resize(capacity);
  return false;
}

CFreeTypeFont::COneFont* CSystemFont::FindGlyph(char16_t unit, uint32_t& index) {
  CFreeTypeFont::COneFont* owner = m_font.get();
  index = unit != 0 ? FT_Get_Char_Index(m_font->GetFace(), unit) : 0;
  if (index == 0 && unit > 0x7F) {
    // Not in this font: the Japanese stand-in draws it.
    if (!m_fallback) {
      if (const auto& where = CSystemFontCatalog::Get().GetJapaneseFallback()) {
        m_fallback = OpenSystemFace(*where);
      }
    }
    // The stand-in's em is the requested size, as for "ＭＳ ゴシック".
    if (m_fallback && m_fallback != m_font && !m_fallback->RequestSize(m_size, true)) {
      const FT_UInt other = FT_Get_Char_Index(m_fallback->GetFace(), unit);
      if (other != 0) {
        owner = m_fallback.get();
        index = other;
      }
    }
  }
  return owner;
}

void CSystemFont::SpreadGreyLevels(CGlyphBitmap& glyph) {
  const int32_t pitch = (glyph.width + 3) & ~3;
  const size_t bytes = static_cast<size_t>(pitch) * static_cast<size_t>(glyph.height);
  if (m_buffer.size() < bytes) m_buffer.resize(bytes);
  std::fill(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(bytes), 0);
  for (int32_t y = 0; y < glyph.height; ++y) {
    const uint8_t* source = glyph.pixels + static_cast<std::ptrdiff_t>(y) * glyph.pitch;
    uint8_t* target = m_buffer.data() + static_cast<std::ptrdiff_t>(y) * pitch;
    for (int32_t x = 0; x < glyph.width; ++x) {
      target[x] = RescaleGreyLevel(CoverageToGreyLevel(source[x]));
    }
  }
  glyph.pixels = m_buffer.data();
  glyph.pitch = pitch;
}

bool CSystemFont::RenderGlyph(uint16_t code, CGlyphBitmap& glyph) {
  if (!m_font) return true;
  if (m_charset != kEncodingShiftJis && m_charset != kEncodingUtf8) return true;
  if (m_font->RequestSize(m_requestSize, m_byEm)) return true;
  const char16_t unit = CharacterCodeToUtf16(m_charset, code);
  uint32_t index = 0;
  const FT_Face face = FindGlyph(unit, index)->GetFace();
  glyph = CGlyphBitmap();
  bool drawn = unit != 0 && !FT_Load_Glyph(face, index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) &&
               !RasteriseSlot(face, m_bold, m_italic, m_ascent, m_monochrome, m_converted, glyph);
  drawn = drawn && glyph.width > 0 && glyph.height > 0;
  if (!drawn) {
    // Nothing to draw: spaces still advance, every other character fails.
    glyph = CGlyphBitmap();
    glyph.cellHeight = m_size;
    if (code == 0x20) {
      glyph.advance = m_spaceAdvance;
      return false;
    }
    if (IsFullWidthSpace(code)) {
      glyph.advance = m_fullWidthSpaceAdvance;
      return false;
    }
    return true;
  }
  glyph.advance = static_cast<int32_t>((face->glyph->advance.x + 32) >> 6);
  glyph.cellHeight = m_size;
  if (!m_monochrome) SpreadGreyLevels(glyph);
  glyph.Normalize();
  return glyph.advance <= 0 || glyph.cellHeight <= 0;
}

bool CSystemFont::RenderUprightGlyph(uint16_t code, bool needsForm, CGlyphBitmap& glyph) {
  // Upright glyphs are turned sample by sample, which needs a byte each.
  if (!m_font || m_monochrome) return true;
  if (m_charset != kEncodingShiftJis && m_charset != kEncodingUtf8) return true;
  if (m_font->RequestSize(m_requestSize, m_byEm)) return true;
  if (IsFullWidthSpace(code)) {
    // One square cell down the line.
    glyph = CGlyphBitmap();
    glyph.advance = glyph.cellHeight = m_size;
    return false;
  }
  const char16_t unit = CharacterCodeToUtf16(m_charset, code);
  uint32_t index = 0;
  CFreeTypeFont::COneFont* owner = FindGlyph(unit, index);
  if (index == 0) return true;
  const uint32_t form = owner->FindVerticalForm(unit);
  if (form == 0 && needsForm) return true;
  const FT_Face face = owner->GetFace();
  glyph = CGlyphBitmap();
  if (FT_Load_Glyph(face, form != 0 ? form : index, FT_LOAD_TARGET_LIGHT | FT_LOAD_NO_BITMAP) ||
      RasteriseUprightSlot(face, m_bold, m_italic, m_size, m_converted, glyph)) {
    return true;
  }
  // Anything else without ink turns with the line as it would be drawn.
  if (glyph.width <= 0 || glyph.height <= 0) return true;
  SpreadGreyLevels(glyph);
  glyph.Normalize();
  return false;
}

}  // namespace velmora
