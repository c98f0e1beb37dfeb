#pragma once
// CTextField: the one-line field of `ime type=field`, drawn by the engine at
// a rectangle of the game screen (so the screen fit scales it with the
// game picture). Typed text goes in at the caret, the input method's
// composition is shown underlined there, BackSpace, Delete, Left, Right,
// Home and End edit, and Return confirms, though not within the guard time
// after the field was made (the Return that started the scene would end it
// at once). The font is as tall as the field.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "input/text_entry_line.h"
#include "layers/surface.h"
#include "services/text_entry_service.h"
#include "widgets/widget_painter.h"

namespace velmora {

class CFontRenderer;

class CTextField {
 public:
  using Show = std::function<void(SurfacePtr picture, int32_t x, int32_t y)>;
  using ChangeHandler = std::function<void(const std::string& utf8)>;
  using FinishHandler = std::function<void()>;
  // Return is ignored this long after the field was made.
  static constexpr uint32_t kFinishGuard = 1000;

  // `now`: the frame clock when the field is made.
  CTextField(std::shared_ptr<CFontRenderer> fonts, Show show, uint32_t now);
  ~CTextField();
  CTextField(const CTextField&) = delete;
  CTextField& operator=(const CTextField&) = delete;

  // Places the field at a game rectangle; a non-empty text replaces the
  // field's. Nothing is drawn for an empty rectangle.
  void Place(const CWidgetRect& rect, const std::string& utf8);
  const CWidgetRect& GetRect() const { return m_rect; }
  const std::string& GetText() const { return m_line.GetText(); }
  const std::string& GetComposition() const { return m_line.GetComposition(); }
  // The caret as last drawn, on the game screen.
  std::optional<CTextCaret> GetCaret() const { return m_caret; }
  bool IsFinished() const { return m_finished; }
  void SetChangeHandler(ChangeHandler handler) { m_change = std::move(handler); }
  void SetFinishHandler(FinishHandler handler) { m_finish = std::move(handler); }

  void OnKey(int32_t key, uint32_t now);
  void OnText(std::string_view utf8);
  void OnComposition(std::string_view utf8);

 private:
  void Changed();
  void Repaint();

  std::shared_ptr<CFontRenderer> m_fonts;
  Show m_show;
  uint32_t m_created;
  CWidgetRect m_rect;
  CTextEntryLine m_line;
  ChangeHandler m_change;
  FinishHandler m_finish;
  bool m_finished = false;
  std::optional<CTextCaret> m_caret;
};

}  // namespace velmora
