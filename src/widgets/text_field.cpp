/*
 * Implements a one-line text field that paints itself into a new picture after each change and
 * hands it to the show callback at its game rectangle. Place sizes the font to the rectangle's
 * height and seeds the text. Key, text and composition events edit the entry line, text edits also
 * go to the change handler, and each edit repaints. Return, once the guard time has passed, marks
 * the field finished and calls the finish handler. Destruction shows a null picture, which takes
 * the field off the screen.
 */
#include "widgets/text_field.h"

#include <algorithm>

#include "fonts/font_renderer.h"
#include "input/key_codes.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

constexpr uint32_t kFieldColour = 0xFFFFFF;
constexpr uint32_t kFrameColour = 0x7A7A7A;
constexpr uint32_t kText = 0x000000;
constexpr const char* kFace = "ＭＳ ゴシック";
// Glyphs larger than this are not asked for, however tall the field.
constexpr int32_t kLargestFont = 256;

}  // namespace

CTextField::CTextField(std::shared_ptr<CFontRenderer> fonts, Show show, uint32_t now)
    : m_fonts(std::move(fonts)), m_show(std::move(show)), m_created(now) {
  // The painter decodes UTF-8, so the renderer is switched to it once here.
  if (m_fonts) m_fonts->SetCharset(kEncodingUtf8);
}

CTextField::~CTextField() {
  if (m_show) m_show(nullptr, 0, 0);
}

void CTextField::Place(const CWidgetRect& rect, const std::string& utf8) {
  m_rect = rect;
  if (m_fonts && rect.height > 0) {
    // The character cell (with its underline) is as tall as the field: the
    // em is made smaller by the face's line gap.
    const int32_t size = std::min(rect.height, kLargestFont);
    m_fonts->SetFont(kFace, size, false, false);
    const int32_t cell = CWidgetPainter::CellHeight(m_fonts.get());
    if (cell > rect.height) {
      m_fonts->SetFont(kFace, std::max(size * rect.height / cell, 1), false, false);
    }
  }
  if (!utf8.empty()) m_line = CTextEntryLine(utf8);
  Repaint();
}

void CTextField::Changed() {
  // The variable always holds what the field shows.
  if (m_change) m_change(m_line.GetText());
  Repaint();
}

void CTextField::OnKey(int32_t key, uint32_t now) {
  if (m_finished) return;
  if (key == kKeyEnter) {
    // Unsigned subtraction keeps the elapsed time right even when the frame clock wraps.
    if (now - m_created <= kFinishGuard) return;
    if (m_change) m_change(m_line.GetText());
    m_finished = true;
    if (m_finish) m_finish();
    return;
  }
  // Only keys that the line reports as edits cause a change report and a repaint.
  if (m_line.OnKey(key)) Changed();
}

void CTextField::OnText(std::string_view utf8) {
  if (m_finished) return;
  m_line.Insert(utf8);
  Changed();
}

void CTextField::OnComposition(std::string_view utf8) {
  if (m_finished) return;
  m_line.SetComposition(utf8);
  Repaint();
}

void CTextField::Repaint() {
  if (!m_show) return;
  SurfacePtr picture = CWidgetPainter::NewPicture(m_rect.width, m_rect.height);
  if (!picture) {
    m_show(nullptr, 0, 0);
    return;
  }
  CWidgetPainter painter(*picture, m_fonts);
  const CWidgetRect whole{0, 0, m_rect.width, m_rect.height};
  painter.Fill(whole, kFieldColour);
  painter.Frame(whole, kFrameColour, 1);
  // The clip keeps the text and caret inside the one-pixel frame.
  painter.SetClip({1, 1, m_rect.width - 2, m_rect.height - 2});
  // Centres the cell vertically; a cell taller than the field gives a negative top, which the clip
  // trims.
  const int32_t top = (m_rect.height - CWidgetPainter::CellHeight(m_fonts.get())) / 2;
  const int32_t caret_x = painter.Entry(3, top, m_rect.width - 6, m_line, kText);
  // The caret bar is left out once finished, but m_caret is still updated.
  if (!m_finished) painter.Fill({caret_x, 2, 1, m_rect.height - 4}, kText);
  m_caret = CTextCaret{m_rect.x + caret_x, m_rect.y, 1, m_rect.height};
  m_show(std::move(picture), m_rect.x, m_rect.y);
}

}  // namespace velmora
