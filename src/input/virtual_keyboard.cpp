#include "input/virtual_keyboard.h"

#include <utility>

#include "input/key_codes.h"

namespace velmora {

void CVirtualKeyboard::SetKey(int32_t code, bool down) {
  if (code <= 0 || code >= 256) return;
  const auto index = static_cast<size_t>(code);
  // Key repeats arrive as further downs: only the first one is a press.
  if (down && !m_pressed[index]) {
    m_press_pending[index] = true;
    if (code >= kKeyLeftShift && code <= kKeyRightAlt) {
      m_side_pending[static_cast<size_t>(code - kKeyLeftShift)] = true;
    }
  }
  m_pressed[index] = down;
}

bool CVirtualKeyboard::TakePress(int32_t code) {
  if (code <= 0 || code >= 256) return false;
  bool pressed = std::exchange(m_press_pending[static_cast<size_t>(code)], false);
  // The generic modifier was pressed when either side was; the sides keep
  // their own marks for their own codes.
  for (int32_t side = kKeyLeftShift; side <= kKeyRightAlt; ++side) {
    if (GenericModifierOf(side) != code) continue;
    auto& pending = m_side_pending[static_cast<size_t>(side - kKeyLeftShift)];
    pressed = std::exchange(pending, false) || pressed;
  }
  return pressed;
}

bool CVirtualKeyboard::IsDown(int32_t code) const {
  if (code <= 0 || code >= 256) return false;
  if (m_pressed[static_cast<size_t>(code)]) return true;
  // The generic modifier follows its two sides.
  for (int32_t side = kKeyLeftShift; side <= kKeyRightAlt; ++side) {
    if (GenericModifierOf(side) == code && m_pressed[static_cast<size_t>(side)]) return true;
  }
  return false;
}

void CVirtualKeyboard::ReleaseAll() {
  m_pressed.fill(false);
  m_press_pending.fill(false);
  m_side_pending.fill(false);
}

}  // namespace velmora
