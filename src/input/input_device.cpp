/*
 * Bodies of the fake device's non-inline answers: codes outside 1-255 are never down or pressed,
 * and pointer and cursor calls take effect and are also recorded for tests to inspect.
 */
#include "input/input_device.h"

#include <utility>

namespace velmora {

bool CFakeInputDevice::IsKeyDown(int32_t code) const {
  return code > 0 && code < 256 && keys[static_cast<size_t>(code)];
}

bool CFakeInputDevice::TakePress(int32_t code) {
  if (code <= 0 || code >= 256) return false;
  // Returns the mark and clears it, so a second call for the same code answers false.
  return std::exchange(taps[static_cast<size_t>(code)], false);
}

bool CFakeInputDevice::PollJoystick(TJoystickState& state) {
  if (!has_joystick) return false;
  state = joystick;
  return true;
}

void CFakeInputDevice::MovePointer(TInputPoint<int32_t> client) {
  pointer = client;
  moves.push_back(client);
}

void CFakeInputDevice::ShowCursor(bool visible) {
  cursor_visible = visible;
  cursor_calls.push_back(visible);
}

}  // namespace velmora
