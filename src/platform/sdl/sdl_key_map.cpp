/*
 * Turns an SDL key code into the engine's virtual-key code, so the rest of the engine never sees
 * SDL key values; keys with no entry come out as 0.
 */
#include "platform/sdl/sdl_key_map.h"

#include <SDL.h>

#include "platform/events.h"

namespace velmora {

int32_t TranslateSdlKey(int32_t sdlKey) {
  // Letters, digits and F1 to F12 run consecutively in both code sets, so the offset carries over;
  // for example, SDLK_c gives vk::kA + 2.
  if (sdlKey >= SDLK_a && sdlKey <= SDLK_z) return vk::kA + (sdlKey - SDLK_a);
  if (sdlKey >= SDLK_0 && sdlKey <= SDLK_9) return vk::k0 + (sdlKey - SDLK_0);
  if (sdlKey >= SDLK_F1 && sdlKey <= SDLK_F12) return vk::kF1 + (sdlKey - SDLK_F1);
  // Keypad 1 to 9 map to consecutive codes from 0x61, with keypad 0 handled separately as 0x60
  // below.
  if (sdlKey >= SDLK_KP_1 && sdlKey <= SDLK_KP_9) return 0x61 + (sdlKey - SDLK_KP_1);
  switch (sdlKey) {
    case SDLK_BACKSPACE:
      return vk::kBack;
    case SDLK_TAB:
      return vk::kTab;
    case SDLK_RETURN:
    // Both Enter keys give the same code, as left and right modifiers do below, so a game cannot
    // tell them apart.
    case SDLK_KP_ENTER:
      return vk::kReturn;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return vk::kShift;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return vk::kControl;
    case SDLK_LALT:
    case SDLK_RALT:
      return vk::kMenu;
    case SDLK_PAUSE:
      return vk::kPause;
    case SDLK_ESCAPE:
      return vk::kEscape;
    case SDLK_SPACE:
      return vk::kSpace;
    case SDLK_PAGEUP:
      return vk::kPrior;
    case SDLK_PAGEDOWN:
      return vk::kNext;
    case SDLK_END:
      return vk::kEnd;
    case SDLK_HOME:
      return vk::kHome;
    case SDLK_LEFT:
      return vk::kLeft;
    case SDLK_UP:
      return vk::kUp;
    case SDLK_RIGHT:
      return vk::kRight;
    case SDLK_DOWN:
      return vk::kDown;
    case SDLK_INSERT:
      return vk::kInsert;
    case SDLK_DELETE:
      return vk::kDelete;
    case SDLK_KP_0:
      return 0x60;
    // Returns 0 for any key not listed, which callers read as "no key".
    default:
      return 0;
  }
}

}  // namespace velmora
