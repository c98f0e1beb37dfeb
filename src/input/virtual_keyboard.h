#pragma once
// CVirtualKeyboard: the down state of the 256 virtual-key codes as a backend
// keeps it from key events (SDL key and button events, the headless runner's
// scripted events), ready to answer IInputDevice::IsKeyDown.
//
// A left or right modifier (0xA0-0xA5) also holds its generic code (16 Shift,
// 17 Ctrl, 18 Alt), which the engine's bindings use: the generic code is down
// while either side, or the generic code pressed by itself, is down.

#include <array>
#include <cstdint>

namespace velmora {

class CVirtualKeyboard {
 public:
  // Records a key event; codes outside 1-255 are ignored.
  void SetKey(int32_t code, bool down);
  bool IsDown(int32_t code) const;
  // Everything up (the window lost the focus).
  void ReleaseAll();

 private:
  std::array<bool, 256> m_pressed{};  // as the events said, per code
};

}  // namespace velmora
