#pragma once
// IDialogService: the dialog the `dialog` tag opens, a small box the display
// side draws over the game picture with a message or a one-line text field,
// OK and, when the script wants an answer, Cancel. The engine hands it the
// player's input while it is open, on the frame clock; the dialog calls the
// completion once, with 1 (OK) or 0 (Cancel) and its text, and closes.

#include <cstdint>
#include <functional>
#include <string>
#include <optional>
#include <string_view>

#include "services/text_entry_service.h"

namespace velmora {

class IDialogService {
 public:
  struct COpen {
    std::string title;    // UTF-8
    std::string message;  // UTF-8; a field's first text
    bool cancel = false;  // a Cancel button besides OK
    bool field = false;   // a text field instead of the message
  };
  // result 1 OK, 0 Cancel; text: the field's (or the message's) UTF-8 text.
  using Completion = std::function<void(int32_t result, const std::string& text)>;
  // Enter, Escape and the buttons are ignored this long after opening.
  static constexpr uint32_t kAnswerGuard = 500;

  virtual ~IDialogService() = default;

  // True on failure (a dialog is open already). `now`: the frame clock.
  virtual bool Open(const COpen& request, uint32_t now, Completion done) = 0;
  virtual bool IsOpen() const = 0;
  // Closes without calling the completion.
  virtual void Close() = 0;
  // A key went down (virtual-key code).
  virtual void OnKey(int32_t key, uint32_t now) = 0;
  virtual void OnText(std::string_view utf8) = 0;
  // The input method's composition; empty when it ended.
  virtual void OnComposition(std::string_view utf8) = 0;
  // The left button at a game point: pressed or released.
  virtual void OnButton(float x, float y, bool down, uint32_t now) = 0;
  // The field's caret while it has the focus.
  virtual std::optional<CTextCaret> GetCaret() const { return std::nullopt; }
};

}  // namespace velmora
