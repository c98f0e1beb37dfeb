/*
 * Builds each finished glyph. SetFont picks the first source that selects the face. GetGlyph forms
 * a key from face, size, effects, colours and style, and answers a cache hit at once. Otherwise it
 * rasterises through the current source, sizes the region for shadow and outline, allocates atlas
 * space and paints into it. The setters must run before GetGlyph, since they feed both the key and
 * the painting.
 */
#include "fonts/font_renderer.h"

#include <algorithm>

#include "fonts/free_type_font.h"
#include "fonts/rendered_font.h"
#include "fonts/system_font.h"
#include "fonts/vertical_forms.h"
#include "storage/encoding.h"

namespace velmora {

// Starts with the same charset rule that each CFont applies in its own constructor.
CFontRenderer::CFontRenderer(std::vector<std::shared_ptr<CFont>> fonts, SurfaceFactory factory)
    : m_fonts(std::move(fonts)),
      m_factory(std::move(factory)),
      m_charset(GetDefaultNameEncoding() == kEncodingUtf8 ? kEncodingUtf8 : kEncodingShiftJis) {}

std::shared_ptr<CFontRenderer> CFontRenderer::Create(std::shared_ptr<CFileFactory> files,
                                                     std::shared_ptr<IImageLoader> loader,
                                                     SurfaceFactory factory) {
  std::vector<std::shared_ptr<CFont>> fonts;
  fonts.push_back(std::make_shared<CFreeTypeFont>(files));
  fonts.push_back(std::make_shared<CRenderedFont>(std::move(loader), files, factory));
  fonts.push_back(std::make_shared<CSystemFont>());
  return std::make_shared<CFontRenderer>(std::move(fonts), std::move(factory));
}

void CFontRenderer::SetCharset(int32_t charset) {
  m_charset = charset;
  for (const auto& font : m_fonts) font->SetCharset(charset);
}

// The request is recorded before any source is tried, so glyph keys carry it even when selection
// fails. In that case the previous source stays, or none, which makes GetGlyph answer empty. The
// upright bit belongs only in keys, so it is cleared here. A size of 300 selects 255 pixels but
// stays 300 in keys.
bool CFontRenderer::SetFont(std::string_view faceName, int32_t size, bool bold, bool italic) {
  m_faceName = std::string(faceName);
  m_size = size;
  SetStyleBit(kStyleBold, bold);
  SetStyleBit(kStyleItalic, italic);
  SetStyleBit(kStyleUpright, false);
  // Sizes above 255 cannot be selected.
  const auto pixels = static_cast<uint8_t>(std::clamp(size, 0, 255));
  for (const auto& font : m_fonts) {
    if (!font->Select(faceName, kShiftJisCharSet, pixels, bold, italic, false)) {
      m_current = font;
      return false;
    }
  }
  return true;
}

// Unlike CFont::IsFullWidthSpace, this also counts the ASCII space.
bool CFontRenderer::IsSpace(uint16_t code) const {
  return code == 0x20 || code == 0x3000 || (m_charset == kEncodingShiftJis && code == 0x8140);
}

CClippedSurface CFontRenderer::GetGlyph(uint16_t code, uint32_t textColour, uint32_t shadowColour,
                                        uint32_t outlineColour) {
  if (!m_current || code == 0) return {};
  CGlyphCache& cache = CGlyphCache::Get();
  CGlyphKey key;
  key.faceName = m_faceName;
  key.size = m_size;
  key.shadowOffset = m_shadowOffset;
  key.outlineWidth = m_outlineWidth;
  key.textColour = textColour;
  key.shadowColour = shadowColour;
  key.outlineColour = outlineColour;
  // In a vertical line only characters that may stand upright differ from
  // their horizontal glyphs; the others share them.
  const bool upright =
      m_vertical &&
      GetVerticalStand(CharacterCodeToUtf16(m_charset, code)) != EVerticalStand::kTurned;
  const uint32_t keyStyle = m_style | (upright ? kStyleUpright : 0);
  // The style sits above the code: bold (1) on code 0x41 gives 0x10041, and upright bold (5) gives
  // 0x50041.
  key.styleCode = keyStyle * 65536 + code;
  if (const CClippedSurface* hit = cache.Find(key)) return *hit;

  CGlyphBitmap glyph;
  // The upright rendering is tried first. If it fails, the horizontal glyph is drawn and stored
  // under the upright key. Only when both fail is the result empty.
  if (!(upright && RenderUpright(code, glyph)) && m_current->RenderGlyph(code, glyph)) return {};
  CGlyphStyle style;
  // The font tags refuse wider effects; whatever else sets them is held to
  // the same bound.
  const int32_t widest = GetMaxGlyphEffect(m_size);
  style.shadowOffset = std::clamp(m_shadowOffset, 0, widest);
  style.outlineWidth = std::clamp(m_outlineWidth, 0, widest);
  style.underline = (m_style & kStyleUnderline) != 0;
  style.strikeout = (m_style & kStyleStrikeout) != 0;
  style.underlinePosition = m_current->GetUnderlinePosition();
  style.underlineSize = m_current->GetUnderlineSize();
  style.strikeoutPosition = m_current->GetStrikeoutPosition();
  style.strikeoutSize = m_current->GetStrikeoutSize();
  style.textColour = textColour;
  style.shadowColour = shadowColour;
  style.outlineColour = outlineColour;
  const CRegionSize region = GetGlyphRegionSize(glyph, style);
  if (region.width <= 0 || region.height <= 0) return {};

  bool cached = true;
  // Allocate reports through `cached` whether this region may be stored under the key. When it is
  // false, the glyph is returned but not stored, so it is drawn again on its next use.
  CClippedSurface result = cache.Allocate(m_size, region.width, region.height, m_factory, cached);
  if (result.IsEmpty()) return {};
  // A space with no underline or strike-out still gets its region but is left unpainted.
  const bool blank = IsSpace(code) && !style.underline && !style.strikeout;
  if (!blank) {
    ISurface& page = *result.surface;
    page.Lock();
    // Pixels take 4 bytes each, so the region starts left * 4 bytes into its top row.
    uint8_t* origin = page.GetRow(static_cast<int32_t>(result.top));
    if (!origin) return {};
    PaintGlyph(glyph, style, origin + static_cast<std::ptrdiff_t>(result.left) * 4, page.GetPitch(),
               region.width, region.height, m_buffers);
  }
  if (cached) cache.Store(key, result);
  return result;
}

bool CFontRenderer::RenderUpright(uint16_t code, CGlyphBitmap& glyph) {
  const EVerticalStand stand = GetVerticalStand(CharacterCodeToUtf16(m_charset, code));
  CGlyphBitmap upright;
  // A character that stands upright only in its vertical form asks for that form. One without it
  // fails here and is drawn turned instead. TurnUprightGlyph is given m_turned as its work buffer.
  if (m_current->RenderUprightGlyph(code, stand == EVerticalStand::kUprightIfForm, upright)) {
    return false;
  }
  glyph = TurnUprightGlyph(upright, m_turned);
  return true;
}

uint16_t CFontRenderer::DecodeChar(std::string_view text) const {
  return DecodeChar(m_charset, text);
}

// Shift_JIS leads 0x81-0x9F and 0xE0-0xFC, and EUC-JP leads 0xA1-0xF4 and 0x8E, start two-byte
// codes of lead * 256 + trail, so bytes 82 A0 give 0x82A0. A missing trail byte counts as 0. UTF-8
// input is cut to the character's length, or to the end of the text if that comes first.
uint16_t CFontRenderer::DecodeChar(int32_t charset, std::string_view text) {
  if (text.empty()) return 0;
  const auto lead = static_cast<uint8_t>(text[0]);
  const auto trail = text.size() > 1 ? static_cast<uint8_t>(text[1]) : uint8_t{0};
  switch (charset) {
    case kEncodingShiftJis:
      if ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) {
        return static_cast<uint16_t>(lead << 8 | trail);
      }
      return lead;
    case kEncodingEucJp:
      if ((lead >= 0xA1 && lead <= 0xF4) || lead == 0x8E) {
        return static_cast<uint16_t>(lead << 8 | trail);
      }
      return lead;
    default: {
      // The first UTF-16 unit of the character that starts here.
      const size_t length = static_cast<size_t>(CharacterLength(kEncodingUtf8, lead));
      const std::u16string units = Utf8ToUtf16(text.substr(0, std::min(length, text.size())));
      return units.empty() ? 0 : units.front();
    }
  }
}

}  // namespace velmora
