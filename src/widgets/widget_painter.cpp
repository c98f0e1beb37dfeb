/*
 * Draws simple widgets straight into the rows of a surface with 4 bytes per pixel and ignores
 * surfaces of any other pixel size. Fill and Blend intersect every write with the clip rectangle
 * and the surface bounds. Text decodes UTF-8 one character at a time through the font renderer,
 * blends each glyph from its page and advances by the glyph width. Entry measures the text before
 * drawing so the caret stays in view, and the static helpers make pictures and measure text
 * without a painter.
 */
#include "widgets/widget_painter.h"

#include <algorithm>
#include <cstring>

#include "fonts/font_renderer.h"
#include "input/text_entry_line.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// Steps through the characters of a UTF-8 text; a cut sequence at the end
// counts as the bytes that are left.
template <typename Visit>
void ForEachCharacter(CFontRenderer& fonts, std::string_view utf8, Visit visit) {
  // CharacterLength gives a length from the lead byte; clamping it to the bytes left keeps a
  // truncated sequence from reading past the end.
  size_t at = 0;
  while (at < utf8.size()) {
    const size_t length = std::min<size_t>(
        static_cast<size_t>(CharacterLength(kEncodingUtf8, static_cast<unsigned char>(utf8[at]))),
        utf8.size() - at);
    visit(fonts.DecodeChar(kEncodingUtf8, utf8.substr(at, length)));
    at += length;
  }
}

// Rounded blend of one channel: source 255, dest 0 and alpha 128 give (32640 + 0 + 127) / 255 =
// 128.
uint8_t Mix(uint32_t source, uint32_t dest, uint32_t alpha) {
  return static_cast<uint8_t>((source * alpha + dest * (255 - alpha) + 127) / 255);
}

}  // namespace

CWidgetPainter::CWidgetPainter(ISurface& target, std::shared_ptr<CFontRenderer> fonts)
    : m_target(target), m_fonts(std::move(fonts)) {
  ResetClip();
}

void CWidgetPainter::ResetClip() { m_clip = {0, 0, m_target.GetWidth(), m_target.GetHeight()}; }

void CWidgetPainter::Fill(const CWidgetRect& rect, uint32_t colour) {
  // Each edge is the tightest of the rectangle, the clip and the surface; an empty result leaves
  // left >= right or top >= bottom, so the loops paint nothing.
  const int32_t left = std::max({rect.x, m_clip.x, 0});
  const int32_t top = std::max({rect.y, m_clip.y, 0});
  const int32_t right = std::min({rect.x + rect.width, m_clip.x + m_clip.width, m_target.GetWidth()});
  const int32_t bottom =
      std::min({rect.y + rect.height, m_clip.y + m_clip.height, m_target.GetHeight()});
  if (m_target.GetBytesPerPixel() != 4) return;
  // Alpha is forced opaque and the colour's top byte is ignored.
  const uint32_t pixel = 0xFF000000u | (colour & 0xFFFFFF);
  for (int32_t y = top; y < bottom; ++y) {
    uint8_t* row = m_target.GetRow(y);
    if (!row) continue;
    for (int32_t x = left; x < right; ++x) std::memcpy(row + static_cast<ptrdiff_t>(x) * 4, &pixel, 4);
  }
}

void CWidgetPainter::Frame(const CWidgetRect& rect, uint32_t colour, int32_t thickness) {
  // The thickness is capped at the rectangle's size. The side bars start below the top bar and end
  // above the bottom one, so no pixel is painted twice: a 1-pixel frame on a 10x4 rectangle has
  // sides 2 rows high.
  const int32_t t = std::min({thickness, rect.width, rect.height});
  if (t <= 0) return;
  Fill({rect.x, rect.y, rect.width, t}, colour);
  Fill({rect.x, rect.y + rect.height - t, rect.width, t}, colour);
  Fill({rect.x, rect.y + t, t, rect.height - 2 * t}, colour);
  Fill({rect.x + rect.width - t, rect.y + t, t, rect.height - 2 * t}, colour);
}

void CWidgetPainter::Blend(int32_t x, int32_t y, uint32_t bgra) {
  // The same bounds as Fill, tested for a single point.
  if (x < std::max(m_clip.x, 0) || y < std::max(m_clip.y, 0) ||
      x >= std::min(m_clip.x + m_clip.width, m_target.GetWidth()) ||
      y >= std::min(m_clip.y + m_clip.height, m_target.GetHeight())) {
    return;
  }
  uint8_t* row = m_target.GetRow(y);
  if (!row || m_target.GetBytesPerPixel() != 4) return;
  uint8_t* out = row + static_cast<ptrdiff_t>(x) * 4;
  const uint32_t alpha = bgra >> 24;
  // Bytes 0, 1 and 2 take the low, middle and high colour bytes of bgra, and the result is made
  // opaque.
  out[0] = Mix(bgra & 0xFF, out[0], alpha);
  out[1] = Mix((bgra >> 8) & 0xFF, out[1], alpha);
  out[2] = Mix((bgra >> 16) & 0xFF, out[2], alpha);
  out[3] = 0xFF;
}

int32_t CWidgetPainter::Text(int32_t x, int32_t y, std::string_view utf8, uint32_t colour,
                             bool underline) {
  if (!m_fonts) return 0;
  int32_t pen = x;
  int32_t cell = 0;
  ForEachCharacter(*m_fonts, utf8, [&](uint16_t code) {
    const CClippedSurface glyph = m_fonts->GetGlyph(code, colour & 0xFFFFFF, 0, 0);
    if (glyph.IsEmpty()) return;
    const auto left = static_cast<int32_t>(glyph.left);
    const auto top = static_cast<int32_t>(glyph.top);
    const auto width = static_cast<int32_t>(glyph.width);
    const auto height = static_cast<int32_t>(glyph.height);
    const ISurface& page = *glyph.surface;
    // A glyph outside its page, or on a page that is not 4 bytes per pixel, is not drawn but still
    // advances the pen.
    if (page.GetBytesPerPixel() == 4 && left >= 0 && top >= 0 &&
        left + width <= page.GetWidth() && top + height <= page.GetHeight()) {
      for (int32_t row = 0; row < height; ++row) {
        const uint8_t* in = page.GetRow(top + row);
        if (!in) continue;
        for (int32_t column = 0; column < width; ++column) {
          uint32_t bgra;
          std::memcpy(&bgra, in + static_cast<ptrdiff_t>(left + column) * 4, 4);
          // Texels with zero alpha are skipped.
          if (bgra >> 24) Blend(pen + column, y + row, bgra);
        }
      }
    }
    pen += width;
    // The tallest glyph drawn sets the cell height, which is used only to place the underline.
    cell = std::max(cell, height);
  });
  // Drawn here rather than by the face, whose underline may lie below the
  // cell of a small font: two rows above the cell's bottom.
  if (underline && pen > x && cell > 2) Fill({x, y + cell - 2, pen - x, 1}, colour);
  return pen - x;
}

int32_t CWidgetPainter::Entry(int32_t x, int32_t y, int32_t room, const CTextEntryLine& line,
                              uint32_t colour) {
  const std::string_view text = line.GetText();
  const std::string_view before = text.substr(0, line.GetCaret());
  const std::string_view after = text.substr(line.GetCaret());
  const std::string& composition = line.GetComposition();
  const int32_t caret = Measure(m_fonts.get(), before) + Measure(m_fonts.get(), composition);
  // Scrolls left by how far the caret would pass room: with x 3, room 94 and the caret 120 pixels
  // in, pen starts at 3 - 26 = -23 and the caret lands at 97.
  int32_t pen = x - std::max(caret - std::max(room, 0), 0);
  pen += Text(pen, y, before, colour, false);
  pen += Text(pen, y, composition, colour, true);
  Text(pen, y, after, colour, false);
  // The caret is placed after the composition, not before it.
  return pen;
}

std::shared_ptr<CSurface> CWidgetPainter::NewPicture(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return nullptr;
  auto picture = std::make_shared<CSurface>();
  // A nonzero answer from Create gives null.
  if (picture->Create(width, height, kFormatAlpha, 0)) return nullptr;
  return picture;
}

int32_t CWidgetPainter::CellHeight(CFontRenderer* fonts) {
  if (!fonts) return 0;
  // The height of the glyph for M is taken as the cell height.
  return static_cast<int32_t>(fonts->GetGlyph(fonts->DecodeChar(kEncodingUtf8, "M"), 0, 0, 0).height);
}

int32_t CWidgetPainter::Measure(CFontRenderer* fonts, std::string_view utf8) {
  if (!fonts) return 0;
  int32_t width = 0;
  ForEachCharacter(*fonts, utf8, [&](uint16_t code) {
    const CClippedSurface glyph = fonts->GetGlyph(code, 0, 0, 0);
    width += static_cast<int32_t>(glyph.width);
  });
  return width;
}

}  // namespace velmora
