#pragma once
// CWidgetPainter: paints the engine's own widgets (the dialog, the text
// field) into a 32-bit surface: filled and framed rectangles, UTF-8 text in
// one font and a one-line entry, each clipped to a rectangle inside the
// surface. Text comes from a glyph
// renderer set to UTF-8, so any text the player or the script gives is
// drawn by the same fonts as the message layers.

#include <cstdint>
#include <memory>
#include <string_view>

#include "layers/surface.h"

namespace velmora {

class CFontRenderer;
class CTextEntryLine;

struct CWidgetRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
  bool operator==(const CWidgetRect&) const = default;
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
  // A one-line entry's row from (x, y): the text before the caret, the
  // composition underlined, the rest; scrolled left so that the caret stays
  // within `room` pixels of x. Answers the caret's x.
  int32_t Entry(int32_t x, int32_t y, int32_t room, const CTextEntryLine& line, uint32_t colour);

  // A widget's picture; null when the size is empty or the surface cannot
  // be made.
  static std::shared_ptr<CSurface> NewPicture(int32_t width, int32_t height);

  // The advance of a UTF-8 text in the font.
  static int32_t Measure(CFontRenderer* fonts, std::string_view utf8);
  // The height of the font's character cell (0 without fonts).
  static int32_t CellHeight(CFontRenderer* fonts);

 private:
  void Blend(int32_t x, int32_t y, uint32_t bgra);

  ISurface& m_target;
  std::shared_ptr<CFontRenderer> m_fonts;
  CWidgetRect m_clip;
};

}  // namespace velmora
