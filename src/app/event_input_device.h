#pragma once
// CEventInputDevice: the input device of the game window, kept up to date
// from platform events (real ones from SDL, scripted ones in headless runs):
// which virtual keys and mouse buttons are down, where the pointer is, the
// client size and whether the window has the focus. It knows nothing of
// frames or roles; CInput reads it once per frame.

#include "input/input_device.h"
#include "input/virtual_keyboard.h"
#include "platform/events.h"

namespace velmora {

class IJoystick;
class IWindow;

class CEventInputDevice final : public IInputDevice {
 public:
  // `window` (may be null) shows and hides the cursor; `joystick` (may be
  // null) is the platform's first joystick.
  CEventInputDevice(IWindow* window, IJoystick* joystick, TInputPoint<int32_t> client_size);

  // Takes one event; answers whether it moved the pointer.
  bool Apply(const CEvent& event);

  bool IsKeyDown(int32_t code) const override;
  bool TakePress(int32_t code) override { return m_keys.TakePress(code); }
  TInputPoint<int32_t> GetClientPointer() const override { return m_pointer; }
  TInputPoint<int32_t> GetClientSize() const override { return m_client_size; }
  bool IsForeground() const override { return m_focused; }
  bool AreMouseButtonsSwapped() const override { return false; }
  bool PollJoystick(TJoystickState& state) override;
  void MovePointer(TInputPoint<int32_t> client) override { m_pointer = client; }
  void ShowCursor(bool visible) override;

 private:
  IWindow* m_window;
  IJoystick* m_joystick;
  CVirtualKeyboard m_keys;
  TInputPoint<int32_t> m_pointer;
  TInputPoint<int32_t> m_client_size;
  bool m_focused = true;
};

}  // namespace velmora
