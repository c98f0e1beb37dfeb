#pragma once
// CFontRenderer: turns one character of message text into a finished,
// coloured glyph. It picks a font source (a data-set font file, then a
// pre-rendered font, then an installed font), rasterises the character,
// adds underline, strike-out, outline and drop shadow, and keeps the result
// in the process-wide glyph cache, so that a character met again in the
// same style costs one lookup. Each message layer owns one renderer; all
// renderers share the cache and its atlases.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font.h"
#include "fonts/glyph_cache.h"
#include "fonts/glyph_painter.h"

namespace velmora {

class CFileFactory;
class IImageLoader;

// Style bits of the renderer.
inline constexpr uint8_t kStyleBold = 1;
inline constexpr uint8_t kStyleItalic = 2;
// Set in the glyph key of a character drawn upright in a vertical line.
inline constexpr uint8_t kStyleUpright = 4;
inline constexpr uint8_t kStyleUnderline = 8;
inline constexpr uint8_t kStyleStrikeout = 16;

class CFontRenderer {
 public:
  CFontRenderer(std::vector<std::shared_ptr<CFont>> fonts, SurfaceFactory factory);
  // The usual sources in their order: data-set font files, pre-rendered
  // fonts, installed fonts.
  static std::shared_ptr<CFontRenderer> Create(std::shared_ptr<CFileFactory> files,
                                               std::shared_ptr<IImageLoader> loader,
                                               SurfaceFactory factory);

  // Selects the face through the first source that accepts it; true when
  // none does (the previous source stays, the request is still recorded).
  bool SetFont(std::string_view faceName, int32_t size, bool bold, bool italic);
  // The finished glyph, empty when there is nothing to draw.
  CClippedSurface GetGlyph(uint16_t code, uint32_t textColour, uint32_t shadowColour,
                           uint32_t outlineColour);
  // The character code of the character that starts at `text` (the caller
  // steps over its bytes).
  uint16_t DecodeChar(std::string_view text) const;
  static uint16_t DecodeChar(int32_t charset, std::string_view text);

  // Written by the text layout before it asks for a run of glyphs.
  void SetShadowOffset(int32_t offset) { m_shadowOffset = offset; }
  void SetOutlineWidth(int32_t width) { m_outlineWidth = width; }
  void SetUnderline(bool on) { SetStyleBit(kStyleUnderline, on); }
  void SetStrikeout(bool on) { SetStyleBit(kStyleStrikeout, on); }
  // Glyphs for a vertical line: Japanese characters are drawn so that they
  // stand upright once the line is turned, in their vertical forms; others
  // are drawn as in horizontal text and turn with the line.
  void SetVertical(bool on) { m_vertical = on; }
  bool IsVertical() const { return m_vertical; }

  int32_t GetCharset() const { return m_charset; }
  void SetCharset(int32_t charset);
  const std::string& GetFaceName() const { return m_faceName; }
  int32_t GetSize() const { return m_size; }
  uint8_t GetStyle() const { return m_style; }
  int32_t GetShadowOffset() const { return m_shadowOffset; }
  int32_t GetOutlineWidth() const { return m_outlineWidth; }
  const std::shared_ptr<CFont>& GetCurrentFont() const { return m_current; }
  const std::vector<std::shared_ptr<CFont>>& GetFonts() const { return m_fonts; }

 private:
  void SetStyleBit(uint8_t bit, bool on) {
    m_style = static_cast<uint8_t>(on ? (m_style | bit) : (m_style & ~bit));
  }
  bool IsSpace(uint16_t code) const;
  // Whether the character stands upright in a vertical line of the
  // current font, and its glyph then.
  bool RenderUpright(uint16_t code, CGlyphBitmap& glyph);

  std::vector<std::shared_ptr<CFont>> m_fonts;
  SurfaceFactory m_factory;
  std::shared_ptr<CFont> m_current;
  int32_t m_charset;
  std::string m_faceName;
  int32_t m_size = 0;
  int32_t m_shadowOffset = 0;
  int32_t m_outlineWidth = 0;
  uint8_t m_style = 0;
  bool m_vertical = false;
  CGlyphPaintBuffers m_buffers;
  std::vector<uint8_t> m_turned;
};

}  // namespace velmora
