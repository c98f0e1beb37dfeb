#pragma once
// CWidgetPainter: paints the engine's own widgets (the dialog) into a 32-bit
// surface: filled and framed rectangles and UTF-8 text in one font, each
// clipped to a rectangle inside the surface. Text comes from a glyph
// renderer set to UTF-8, so any text the player or the script gives is
// drawn by the same fonts as the message layers.

#include <cstdint>
#include <memory>
#include <string_view>

#include "layers/surface.h"

namespace velmora {

class CFontRenderer;

struct CWidgetRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool Contains(float px, float py) const {
    return px >= static_cast<float>(x) && py >= static_cast<float>(y) &&
           px < static_cast<float>(x + width) && py < static_cast<float>(y + height);
  }
};

class CWidgetPainter {
 public:
  // `target`: format 1 or 2; `fonts`: may be null (text is then not drawn
  // and measures 0).
  CWidgetPainter(ISurface& target, std::shared_ptr<CFontRenderer> fonts);

  // Everything painted later stays inside `clip` (and the surface).
  void SetClip(const CWidgetRect& clip) { m_clip = clip; }
  void ResetClip();

  // colour: 0xRRGGBB.
  void Fill(const CWidgetRect& rect, uint32_t colour);
  // A frame `thickness` pixels wide inside the rectangle.
  void Frame(const CWidgetRect& rect, uint32_t colour, int32_t thickness);
  // Text with its cell's top-left corner at (x, y); answers its advance.
  int32_t Text(int32_t x, int32_t y, std::string_view utf8, uint32_t colour, bool underline);

  // The advance of a UTF-8 text in the font.
  static int32_t Measure(CFontRenderer* fonts, std::string_view utf8);

 private:
  void Blend(int32_t x, int32_t y, uint32_t bgra);

  ISurface& m_target;
  std::shared_ptr<CFontRenderer> m_fonts;
  CWidgetRect m_clip;
};

}  // namespace velmora
