#pragma once
// Translation of SDL key codes to the virtual-key codes the engine uses.

#include <cstdint>

namespace velmora {

// The virtual-key code for an SDL_Keycode value; 0 when the key has none.
int32_t TranslateSdlKey(int32_t sdlKey);

}  // namespace velmora
