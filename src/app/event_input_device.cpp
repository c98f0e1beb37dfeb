/*
 * Keeps the device state current from platform events: Apply sorts each event into the virtual-key
 * table, the pointer, the client size or the focus flag, and the IInputDevice queries read those
 * fields back. Mouse buttons share the key table with keyboard keys under their own codes.
 */
#include "app/event_input_device.h"

#include "platform/platform.h"
#include "platform/window.h"

namespace velmora {
namespace {

// Maps a button to its code in the shared key table: left 1, right 2, middle 4; any value not
// listed gives 0.
int32_t ButtonCode(EMouseButton button) {
  switch (button) {
    case EMouseButton::kLeft:
      return 1;
    case EMouseButton::kRight:
      return 2;
    case EMouseButton::kMiddle:
      return 4;
  }
  return 0;
}

}  // namespace

// The pointer starts at the centre of the client area, so a client size of 640 by 480 puts it at
// (320, 240) before any move arrives.
CEventInputDevice::CEventInputDevice(IWindow* window, IJoystick* joystick,
                                     TInputPoint<int32_t> client_size)
    : m_window(window),
      m_joystick(joystick),
      m_pointer{client_size.x / 2, client_size.y / 2},
      m_client_size(client_size) {}

bool CEventInputDevice::Apply(const CEvent& event) {
  switch (event.type) {
    case EEventType::kKeyDown:
    case EEventType::kKeyUp:
      m_keys.SetKey(event.key, event.type == EEventType::kKeyDown);
      return false;
    case EEventType::kMouseButtonDown:
    case EEventType::kMouseButtonUp:
      m_keys.SetKey(ButtonCode(event.button), event.type == EEventType::kMouseButtonDown);
      return false;
    case EEventType::kMouseMove:
      m_pointer = {event.x, event.y};
      return true;
    case EEventType::kResized:
      m_client_size = {event.x, event.y};
      return false;
    case EEventType::kFocusGained:
      m_focused = true;
      return false;
    case EEventType::kFocusLost:
      // Keys released while another window has the focus never arrive.
      m_focused = false;
      m_keys.ReleaseAll();
      return false;
    default:
      return false;
  }
}

bool CEventInputDevice::IsKeyDown(int32_t code) const { return m_keys.IsDown(code); }

bool CEventInputDevice::PollJoystick(TJoystickState& state) {
  return m_joystick != nullptr && m_joystick->Poll(state);
}

void CEventInputDevice::ShowCursor(bool visible) {
  if (m_window) m_window->ShowCursor(visible);
}

}  // namespace velmora
