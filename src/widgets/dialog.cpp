/*
 * Draws and drives the engine's own dialog. Open stores the request, splits the message into
 * lines, lays the box out and paints it. Each input handler changes the focus, the field or the
 * pressed button, then repaints. Answer closes the dialog and then passes the completion 1 for OK
 * or 0 for Cancel, with the text. Each repaint builds a new picture of the whole box and hands it,
 * with its top-left game point, to Show.
 */
#include "widgets/dialog.h"

#include <algorithm>

#include "fonts/font_renderer.h"
#include "input/key_codes.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

constexpr uint32_t kFrameColour = 0x646464;
constexpr uint32_t kCaptionColour = 0x2B5797;
constexpr uint32_t kCaptionText = 0xFFFFFF;
constexpr uint32_t kFaceColour = 0xF0F0F0;
constexpr uint32_t kText = 0x000000;
constexpr uint32_t kEditColour = 0xFFFFFF;
constexpr uint32_t kEditFrame = 0x7A7A7A;
constexpr uint32_t kFocusColour = 0x0078D7;
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonPressed = 0xCCE4F7;
constexpr uint32_t kButtonFrame = 0xADADAD;
// The dialog's font: the message layers' fallback chain picks a face with
// Japanese glyphs when the system has no such family.
constexpr const char* kFace = "Tahoma";
constexpr int32_t kFontSize = 16;
constexpr int32_t kMinimumWidth = 240;

// Lines at every line feed; an empty message is one empty line.
std::vector<std::string> SplitLines(const std::string& text) {
  // Starting from one empty line makes an empty message one line and "a\n" two lines, "a" and an
  // empty one; carriage returns are dropped, so CR LF breaks only once.
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\n') {
      lines.emplace_back();
    } else if (c != '\r') {
      lines.back() += c;
    }
  }
  return lines;
}

}  // namespace

// Negative screen sizes become zero, which keeps Layout's clamp ranges valid; the font is set
// once, in UTF-8, and only when a renderer is given.
CDialog::CDialog(std::shared_ptr<CFontRenderer> fonts, int32_t screen_width, int32_t screen_height,
                 Show show)
    : m_fonts(std::move(fonts)),
      m_screenWidth(std::max(screen_width, 0)),
      m_screenHeight(std::max(screen_height, 0)),
      m_show(std::move(show)) {
  if (m_fonts) {
    m_fonts->SetCharset(kEncodingUtf8);
    m_fonts->SetFont(kFace, kFontSize, false, false);
  }
}

CDialog::~CDialog() = default;

bool CDialog::Open(const COpen& request, uint32_t now, Completion done) {
  // A second Open while one dialog is showing returns true and keeps the first request and
  // completion.
  if (m_open) return true;
  m_open = true;
  m_request = request;
  m_done = std::move(done);
  m_openTime = now;
  m_lines = SplitLines(request.message);
  // With a field, the message becomes the field's starting text and is not drawn as lines, though
  // its line count still sets the height.
  m_field = CTextEntryLine(request.field ? request.message : std::string());
  m_focus = request.field ? EFocus::kEdit : EFocus::kOk;
  m_pressed = -1;
  Layout();
  Repaint();
  return false;
}

void CDialog::Close() {
  if (!m_open) return;
  m_open = false;
  m_done = nullptr;
  m_pressed = -1;
  if (m_show) m_show(nullptr, 0, 0);
}

void CDialog::Layout() {
  int32_t width = kMinimumWidth;
  if (!m_request.field) {
    for (const std::string& line : m_lines) {
      width = std::max(width, CWidgetPainter::Measure(m_fonts.get(), line));
    }
  }
  // Two lines give a client area 2*20+60 = 100 high and a box 100+24+2 = 126 high.
  int32_t height = static_cast<int32_t>(m_lines.size()) * kLineHeight + 60;
  // A box larger than the game screen is cut down to it.
  int32_t outer_width = width + 2 * kBorder;
  int32_t outer_height = height + kCaptionHeight + 2 * kBorder;
  // On a 200-wide screen, a 240 client gives a 200 box with a 198 client.
  if (outer_width > m_screenWidth) {
    outer_width = m_screenWidth;
    width = std::max(outer_width - 2 * kBorder, 0);
  }
  if (outer_height > m_screenHeight) {
    outer_height = m_screenHeight;
    height = std::max(outer_height - kCaptionHeight - 2 * kBorder, 0);
  }
  // The client area is centred; the caption above it stays on the screen.
  int32_t x = (m_screenWidth - width) / 2 - kBorder;
  int32_t y = (m_screenHeight - height) / 2 - kBorder - kCaptionHeight;
  x = std::clamp(x, 0, std::max(m_screenWidth - outer_width, 0));
  y = std::clamp(y, 0, std::max(m_screenHeight - outer_height, 0));
  m_box = {x, y, outer_width, outer_height};
  m_client = {x + kBorder, y + kBorder + kCaptionHeight, width, height};
}

CWidgetRect CDialog::GetButton(int32_t which) const {
  // Buttons sit 40 above the client's bottom. OK alone is centred; with Cancel, each button is
  // centred in its half. For a 240 client, offset = (120-100)/2 = 10, so OK is at 10 and Cancel at
  // 130. Button 1 without Cancel is an empty rectangle.
  const int32_t y = m_client.height - 40;
  int32_t x = (m_client.width - kButtonWidth) / 2;
  if (m_request.cancel) {
    const int32_t offset = (m_client.width / 2 - kButtonWidth) / 2;
    x = which == 0 ? offset : m_client.width / 2 + offset;
  } else if (which != 0) {
    return {};
  }
  return {m_client.x + x, m_client.y + y, kButtonWidth, kButtonHeight};
}

void CDialog::OnKey(int32_t key, uint32_t now) {
  if (!m_open) return;
  switch (key) {
    case kKeyTab:
      // edit -> OK -> Cancel -> edit; the message takes no focus.
      if (m_focus == EFocus::kEdit) {
        m_focus = EFocus::kOk;
      } else if (m_focus == EFocus::kOk && m_request.cancel) {
        m_focus = EFocus::kCancel;
      } else {
        m_focus = m_request.field ? EFocus::kEdit : EFocus::kOk;
      }
      break;
    case kKeyEnter:
      Answer(1, now);
      return;
    case kKeyEscape:
      if (m_request.cancel) Answer(0, now);
      return;
    case kKeySpace:
      // A focused button is pressed by Space as by a click.
      if (m_focus == EFocus::kOk) {
        Answer(1, now);
        return;
      }
      if (m_focus == EFocus::kCancel) {
        Answer(0, now);
        return;
      }
      break;
    default:
      // Other keys reach the field only while it has focus; a key the field does not take leaves
      // the picture unrepainted.
      if (!m_request.field || m_focus != EFocus::kEdit || !m_field.OnKey(key)) return;
      break;
  }
  Repaint();
}

void CDialog::OnText(std::string_view utf8) {
  // Space arrives as a key too; as text it is typed only into the field.
  if (!m_open || !m_request.field || m_focus != EFocus::kEdit) return;
  m_field.Insert(utf8);
  Repaint();
}

void CDialog::OnComposition(std::string_view utf8) {
  if (!m_open || !m_request.field || m_focus != EFocus::kEdit) return;
  m_field.SetComposition(utf8);
  Repaint();
}

void CDialog::OnButton(float x, float y, bool down, uint32_t now) {
  if (!m_open) return;
  int32_t under = -1;
  for (int32_t which = 0; which < (m_request.cancel ? 2 : 1); ++which) {
    if (GetButton(which).Contains(x, y)) under = which;
  }
  if (down) {
    m_pressed = under;
    if (under >= 0) {
      m_focus = under == 0 ? EFocus::kOk : EFocus::kCancel;
    } else if (m_request.field && CWidgetRect{m_client.x + 10, m_client.y + 10, m_client.width - 20,
                                              m_client.height - 60}
                                      .Contains(x, y)) {
      m_focus = EFocus::kEdit;
    }
    Repaint();
    return;
  }
  const int32_t pressed = m_pressed;
  m_pressed = -1;
  // A button answers when the button is released over the one it went
  // down on.
  if (pressed >= 0 && pressed == under) {
    Answer(pressed == 0 ? 1 : 0, now);
    // Once the dialog has closed, no repaint follows, since the completion may already have opened
    // and painted the next dialog.
    if (!m_open) return;
  }
  Repaint();
}

std::optional<CTextCaret> CDialog::GetCaret() const {
  if (!m_open) return std::nullopt;
  return m_caret;
}

void CDialog::Answer(int32_t result, uint32_t now) {
  // Unsigned subtraction keeps the guard right across a wrap of the clock; an answer inside the
  // guard is dropped and the dialog stays open.
  if (now - m_openTime < kAnswerGuard) return;
  const std::string text = m_request.field ? m_field.GetText() : m_request.message;
  // Closed before the completion runs, which may open the next dialog.
  Completion done = std::move(m_done);
  Close();
  if (done) done(result, text);
}

void CDialog::Repaint() {
  if (!m_open || !m_show) return;
  // A picture that cannot be made hides the dialog rather than leaving an older picture on the
  // screen.
  SurfacePtr picture = CWidgetPainter::NewPicture(m_box.width, m_box.height);
  if (!picture) {
    m_show(nullptr, 0, 0);
    return;
  }
  CWidgetPainter painter(*picture, m_fonts);
  const CWidgetRect whole{0, 0, m_box.width, m_box.height};
  painter.Fill(whole, kFaceColour);
  painter.Frame(whole, kFrameColour, kBorder);
  const CWidgetRect caption{kBorder, kBorder, m_box.width - 2 * kBorder, kCaptionHeight};
  painter.Fill(caption, kCaptionColour);
  // Painting uses coordinates relative to the box, so positions on the game screen have m_box.x
  // and m_box.y subtracted.
  painter.SetClip({caption.x + 4, caption.y, caption.width - 8, caption.height});
  painter.Text(caption.x + 6, caption.y + (kCaptionHeight - CWidgetPainter::CellHeight(m_fonts.get())) / 2,
               m_request.title, kCaptionText, false);
  painter.SetClip({m_client.x - m_box.x, m_client.y - m_box.y, m_client.width, m_client.height});
  PaintEdit(painter);
  PaintButton(painter, 0, "OK");
  if (m_request.cancel) PaintButton(painter, 1, "Cancel");
  m_show(std::move(picture), m_box.x, m_box.y);
}

void CDialog::PaintEdit(CWidgetPainter& painter) {
  const int32_t cell = CWidgetPainter::CellHeight(m_fonts.get());
  const CWidgetRect edit{m_client.x - m_box.x + 10, m_client.y - m_box.y + 10,
                         m_client.width - 20, m_client.height - 60};
  const CWidgetRect client{m_client.x - m_box.x, m_client.y - m_box.y, m_client.width,
                           m_client.height};
  // Read-only lines are each centred in a 20-pixel row and clipped to the field rectangle, so rows
  // beyond it are cut off.
  if (!m_request.field) {
    painter.SetClip(edit);
    for (size_t i = 0; i < m_lines.size(); ++i) {
      painter.Text(edit.x + 2, edit.y + static_cast<int32_t>(i) * kLineHeight + (kLineHeight - cell) / 2,
                   m_lines[i], kText, false);
    }
    painter.SetClip(client);
    return;
  }
  painter.Fill(edit, kEditColour);
  painter.Frame(edit, m_focus == EFocus::kEdit ? kFocusColour : kEditFrame, 1);
  const CWidgetRect inner{edit.x + 1, edit.y + 1, edit.width - 2, edit.height - 2};
  painter.SetClip(inner);
  const int32_t caret_x =
      painter.Entry(inner.x + 2, edit.y + (edit.height - cell) / 2, inner.width - 5, m_field, kText);
  // The caret is recorded anew on each paint, in game-screen coordinates, and only while the field
  // has focus.
  m_caret.reset();
  if (m_focus == EFocus::kEdit) {
    painter.Fill({caret_x, inner.y + 1, 1, inner.height - 2}, kText);
    m_caret = CTextCaret{m_box.x + caret_x, m_box.y + inner.y, 1, inner.height};
  }
  painter.SetClip(client);
}

void CDialog::PaintButton(CWidgetPainter& painter, int32_t which, const char* label) {
  CWidgetRect button = GetButton(which);
  button.x -= m_box.x;
  button.y -= m_box.y;
  const bool focused = m_focus == (which == 0 ? EFocus::kOk : EFocus::kCancel);
  // The pressed face lasts from the press until the release, wherever the pointer goes; a focused
  // button gets a 2-pixel frame.
  painter.Fill(button, m_pressed == which ? kButtonPressed : kButtonFace);
  painter.Frame(button, focused ? kFocusColour : kButtonFrame, focused ? 2 : 1);
  const int32_t width = CWidgetPainter::Measure(m_fonts.get(), label);
  painter.Text(button.x + (button.width - width) / 2,
               button.y + (button.height - CWidgetPainter::CellHeight(m_fonts.get())) / 2, label, kText, false);
}

}  // namespace velmora
