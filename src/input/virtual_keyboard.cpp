#include "input/virtual_keyboard.h"

#include "input/key_codes.h"

namespace velmora {

void CVirtualKeyboard::SetKey(int32_t code, bool down) {
  if (code <= 0 || code >= 256) return;
  m_pressed[static_cast<size_t>(code)] = down;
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

void CVirtualKeyboard::ReleaseAll() { m_pressed.fill(false); }

}  // namespace velmora
