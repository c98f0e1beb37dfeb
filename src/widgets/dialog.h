#pragma once
// CDialog: the dialog of the `dialog` tag, drawn by the engine itself over
// the game picture (so it looks the same in a window, in full screen and
// headless): a caption with the title, a read-only message or a one-line
// text field, OK and, when the script wants an answer, Cancel. It is driven
// by the player's input on the frame clock: typed text and the input
// method's composition go into the field, Tab moves the focus, Return
// answers OK, Escape Cancel (when there is one), and the left button
// presses the buttons. Answers within the guard time after opening are
// ignored, so a key still held from the game does not answer at once.
//
// Layout, in game pixels: the client area is 240 wide with a field, else as
// wide as the widest message line (at least 240), and 20 per line plus 60
// high; the message or field at (10, 10), the 100 x 30 buttons 40 above the
// bottom. The whole box is centred on the game screen and made smaller when
// it does not fit.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "input/text_entry_line.h"
#include "layers/surface.h"
#include "services/dialog_service.h"
#include "widgets/widget_painter.h"

namespace velmora {

class CFontRenderer;

class CDialog final : public IDialogService {
 public:
  // Shows the dialog's picture with its top-left corner at a game point;
  // a null picture hides it.
  using Show = std::function<void(SurfacePtr picture, int32_t x, int32_t y)>;

  static constexpr int32_t kLineHeight = 20;
  static constexpr int32_t kCaptionHeight = 24;
  static constexpr int32_t kBorder = 1;
  static constexpr int32_t kButtonWidth = 100;
  static constexpr int32_t kButtonHeight = 30;

  // `fonts` may be null (nothing is written); `screen_width` and
  // `screen_height`: the game screen.
  CDialog(std::shared_ptr<CFontRenderer> fonts, int32_t screen_width, int32_t screen_height,
          Show show);
  ~CDialog() override;

  bool Open(const COpen& request, uint32_t now, Completion done) override;
  bool IsOpen() const override { return m_open; }
  void Close() override;
  void OnKey(int32_t key, uint32_t now) override;
  void OnText(std::string_view utf8) override;
  void OnComposition(std::string_view utf8) override;
  void OnButton(float x, float y, bool down, uint32_t now) override;
  std::optional<CTextCaret> GetCaret() const override;

  // Where things are, in game pixels (for the tests and the pointer).
  const CWidgetRect& GetBox() const { return m_box; }
  const CWidgetRect& GetClient() const { return m_client; }
  CWidgetRect GetButton(int32_t which) const;  // 0 OK, 1 Cancel
  const CTextEntryLine& GetField() const { return m_field; }

 private:
  enum class EFocus { kEdit, kOk, kCancel };

  void Layout();
  void Answer(int32_t result, uint32_t now);
  void Repaint();
  void PaintButton(CWidgetPainter& painter, int32_t which, const char* label);
  void PaintEdit(CWidgetPainter& painter);

  std::shared_ptr<CFontRenderer> m_fonts;
  int32_t m_screenWidth;
  int32_t m_screenHeight;
  Show m_show;

  bool m_open = false;
  COpen m_request;
  Completion m_done;
  uint32_t m_openTime = 0;
  std::vector<std::string> m_lines;
  CTextEntryLine m_field;
  EFocus m_focus = EFocus::kOk;
  // The button the left button went down on (-1: none).
  int32_t m_pressed = -1;
  CWidgetRect m_box;     // the whole dialog, on the game screen
  CWidgetRect m_client;  // its client area, on the game screen
  // The field's caret as last drawn, on the game screen.
  std::optional<CTextCaret> m_caret;
};

}  // namespace velmora
