#pragma once
// CVirtualKeyboard: the down state of the 256 virtual-key codes as a backend
// keeps it from key events (SDL key and button events, the headless runner's
// scripted events), ready to answer IInputDevice::IsKeyDown.
//
// A left or right modifier (0xA0-0xA5) also holds its generic code (16 Shift,
// 17 Ctrl, 18 Alt), which the engine's bindings use: the generic code is down
// while either side, or the generic code pressed by itself, is down.
//
// Besides the down state it keeps, per code, whether the key went down since
// the input layer last asked (TakePress): a press and its release that arrive
// between two frames (a touchpad tap delivers both at once) leave the key up,
// but the press is still seen in the next frame.

#include <array>
#include <cstdint>

namespace velmora {

class CVirtualKeyboard {
 public:
  // Records a key event; codes outside 1-255 are ignored.
  void SetKey(int32_t code, bool down);
  bool IsDown(int32_t code) const;
  // Whether the key (or, for a generic modifier, either side) went from up
  // to down since the last TakePress of that code; clears the mark.
  bool TakePress(int32_t code);
  // Everything up and no press pending (the window lost the focus).
  void ReleaseAll();

 private:
  std::array<bool, 256> m_pressed{};       // as the events said, per code
  std::array<bool, 256> m_press_pending{};  // went down since TakePress
  std::array<bool, 6> m_side_pending{};     // a side went down, for its generic code
};

}  // namespace velmora
