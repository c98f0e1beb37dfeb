#pragma once
// Key indexes the engine and scenarios name, and the two translation tables
// the platform backends use to fill the virtual-key table of IInputDevice:
// key names of the headless runner's input scripts, and SDL scancodes. Both
// are plain data here, so no backend header is needed to use or test them.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

// Virtual-key codes (Windows numbering; the scenario interface uses them).
inline constexpr int32_t kKeyLeftButton = 1;
inline constexpr int32_t kKeyRightButton = 2;
inline constexpr int32_t kKeyMiddleButton = 4;
inline constexpr int32_t kKeyBackSpace = 8;
inline constexpr int32_t kKeyTab = 9;
inline constexpr int32_t kKeyEnter = 13;
inline constexpr int32_t kKeyShift = 16;
inline constexpr int32_t kKeyControl = 17;
inline constexpr int32_t kKeyAlt = 18;
inline constexpr int32_t kKeyEscape = 27;
inline constexpr int32_t kKeySpace = 32;
inline constexpr int32_t kKeyPageUp = 33;
inline constexpr int32_t kKeyPageDown = 34;
inline constexpr int32_t kKeyEnd = 35;
inline constexpr int32_t kKeyHome = 36;
inline constexpr int32_t kKeyLeft = 37;
inline constexpr int32_t kKeyUp = 38;
inline constexpr int32_t kKeyRight = 39;
inline constexpr int32_t kKeyDown = 40;
inline constexpr int32_t kKeyInsert = 45;
inline constexpr int32_t kKeyDelete = 46;
inline constexpr int32_t kKey0 = 0x30;   // '0'..'9' are 0x30..0x39
inline constexpr int32_t kKeyA = 0x41;   // 'A'..'Z' are 0x41..0x5A
inline constexpr int32_t kKeyF1 = 0x70;  // F1..F24 are 0x70..0x87
inline constexpr int32_t kKeyF5 = 0x74;
inline constexpr int32_t kKeyLeftShift = 0xA0;
inline constexpr int32_t kKeyRightShift = 0xA1;
inline constexpr int32_t kKeyLeftControl = 0xA2;
inline constexpr int32_t kKeyRightControl = 0xA3;
inline constexpr int32_t kKeyLeftAlt = 0xA4;
inline constexpr int32_t kKeyRightAlt = 0xA5;

// Pseudo keys of the index space.
inline constexpr int32_t kKeyWheelUp = 136;
inline constexpr int32_t kKeyWheelDown = 137;
inline constexpr int32_t kKeyTwoFingers = 139;
inline constexpr int32_t kKeyThreeFingers = 140;
inline constexpr int32_t kKeyLongPress = 143;
inline constexpr int32_t kKeyFlickUp = 151;
inline constexpr int32_t kKeyFlickRight = 152;
inline constexpr int32_t kKeyFlickDown = 153;
inline constexpr int32_t kKeyFlickLeft = 154;
inline constexpr int32_t kKeyJoystickButton0 = 256;  // buttons 0-31: 256-287
inline constexpr int32_t kKeyJoystickAxis0 = 288;    // 16 axis directions: 288-303
inline constexpr int32_t kKeyJoystickHat0 = 304;     // 4 hats x 4 directions: 304-319

// The virtual-key code of a key name of the headless runner's input files,
// compared without regard to case; -1 for an unknown name. Names:
//   Return (Enter) 13, Escape (Esc) 27, space 32, Tab 9, BackSpace 8,
//   a..z 0x41..0x5A, 0..9 0x30..0x39, F1..F12 0x70..0x7B,
//   Up 38, Down 40, Left 37, Right 39, PageUp 33, PageDown 34, Home 36,
//   End 35, Insert 45, Delete 46,
//   Shift 16, Ctrl (Control) 17, Alt 18 (the generic codes the engine binds),
//   LShift 0xA0, RShift 0xA1, LCtrl 0xA2, RCtrl 0xA3, LAlt 0xA4, RAlt 0xA5.
// A left or right modifier is one key of its own; whoever presses it also
// presses its generic code (GenericModifierOf, CVirtualKeyboard).
int32_t KeyNameToVirtualKey(std::string_view name);

// The key name of a virtual-key code that KeyNameToVirtualKey reads back
// to the same code (letters in lower case); empty when the input files have
// no name for it.
std::string VirtualKeyToKeyName(int32_t code);

// The virtual-key code of an SDL scancode (the USB HID usage id), 0 when the
// key has none. Left and right modifiers give their own codes 0xA0-0xA5.
int32_t ScancodeToVirtualKey(int32_t scancode);

// The generic Shift/Ctrl/Alt code (16/17/18) of a left or right modifier
// code (0xA0-0xA5), 0 for any other code.
int32_t GenericModifierOf(int32_t code);

}  // namespace velmora
