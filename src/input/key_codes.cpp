#include "input/key_codes.h"

#include <array>
#include <cctype>
#include <utility>

namespace velmora {

namespace {

struct TNamedKey {
  std::string_view name;
  int32_t code;
};

// Key names other than the single letters and digits, which are computed.
constexpr std::array<TNamedKey, 39> kNamedKeys = {{
    {"Return", kKeyEnter},
    {"Enter", kKeyEnter},
    {"Escape", kKeyEscape},
    {"Esc", kKeyEscape},
    {"space", kKeySpace},
    {"Tab", kKeyTab},
    {"BackSpace", kKeyBackSpace},
    {"Up", kKeyUp},
    {"Down", kKeyDown},
    {"Left", kKeyLeft},
    {"Right", kKeyRight},
    {"PageUp", kKeyPageUp},
    {"PageDown", kKeyPageDown},
    {"Home", kKeyHome},
    {"End", kKeyEnd},
    {"Insert", kKeyInsert},
    {"Delete", kKeyDelete},
    {"Shift", kKeyShift},
    {"Ctrl", kKeyControl},
    {"Control", kKeyControl},
    {"Alt", kKeyAlt},
    {"LShift", kKeyLeftShift},
    {"RShift", kKeyRightShift},
    {"LCtrl", kKeyLeftControl},
    {"RCtrl", kKeyRightControl},
    {"LAlt", kKeyLeftAlt},
    {"RAlt", kKeyRightAlt},
    {"F1", kKeyF1},
    {"F2", kKeyF1 + 1},
    {"F3", kKeyF1 + 2},
    {"F4", kKeyF1 + 3},
    {"F5", kKeyF1 + 4},
    {"F6", kKeyF1 + 5},
    {"F7", kKeyF1 + 6},
    {"F8", kKeyF1 + 7},
    {"F9", kKeyF1 + 8},
    {"F10", kKeyF1 + 9},
    {"F11", kKeyF1 + 10},
    {"F12", kKeyF1 + 11},
}};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// SDL scancode -> virtual-key code. SDL scancodes are the USB HID keyboard
// usage ids; each row names the SDL_SCANCODE_ constant it stands for. Letters
// (4-29 -> 'A'-'Z'), the digit row (30-38 -> '1'-'9', 39 -> '0'), F1-F12
// (58-69) and F13-F24 (104-115) are computed in ScancodeToVirtualKey and not
// listed here. Scancodes not listed have no virtual key.
constexpr std::array<std::pair<int32_t, int32_t>, 62> kScancodeTable = {{
    {40, 0x0D},   // RETURN -> VK_RETURN
    {41, 0x1B},   // ESCAPE -> VK_ESCAPE
    {42, 0x08},   // BACKSPACE -> VK_BACK
    {43, 0x09},   // TAB -> VK_TAB
    {44, 0x20},   // SPACE -> VK_SPACE
    {45, 0xBD},   // MINUS -> VK_OEM_MINUS
    {46, 0xBB},   // EQUALS -> VK_OEM_PLUS
    {47, 0xDB},   // LEFTBRACKET -> VK_OEM_4
    {48, 0xDD},   // RIGHTBRACKET -> VK_OEM_6
    {49, 0xDC},   // BACKSLASH -> VK_OEM_5
    {50, 0xDC},   // NONUSHASH -> VK_OEM_5
    {51, 0xBA},   // SEMICOLON -> VK_OEM_1
    {52, 0xDE},   // APOSTROPHE -> VK_OEM_7
    {53, 0xC0},   // GRAVE -> VK_OEM_3
    {54, 0xBC},   // COMMA -> VK_OEM_COMMA
    {55, 0xBE},   // PERIOD -> VK_OEM_PERIOD
    {56, 0xBF},   // SLASH -> VK_OEM_2
    {57, 0x14},   // CAPSLOCK -> VK_CAPITAL
    {70, 0x2C},   // PRINTSCREEN -> VK_SNAPSHOT
    {71, 0x91},   // SCROLLLOCK -> VK_SCROLL
    {72, 0x13},   // PAUSE -> VK_PAUSE
    {73, 0x2D},   // INSERT -> VK_INSERT
    {74, 0x24},   // HOME -> VK_HOME
    {75, 0x21},   // PAGEUP -> VK_PRIOR
    {76, 0x2E},   // DELETE -> VK_DELETE
    {77, 0x23},   // END -> VK_END
    {78, 0x22},   // PAGEDOWN -> VK_NEXT
    {79, 0x27},   // RIGHT -> VK_RIGHT
    {80, 0x25},   // LEFT -> VK_LEFT
    {81, 0x28},   // DOWN -> VK_DOWN
    {82, 0x26},   // UP -> VK_UP
    {83, 0x90},   // NUMLOCKCLEAR -> VK_NUMLOCK
    {84, 0x6F},   // KP_DIVIDE -> VK_DIVIDE
    {85, 0x6A},   // KP_MULTIPLY -> VK_MULTIPLY
    {86, 0x6D},   // KP_MINUS -> VK_SUBTRACT
    {87, 0x6B},   // KP_PLUS -> VK_ADD
    {88, 0x0D},   // KP_ENTER -> VK_RETURN (Windows reports both Enter keys alike)
    {89, 0x61},   // KP_1 -> VK_NUMPAD1
    {90, 0x62},   // KP_2 -> VK_NUMPAD2
    {91, 0x63},   // KP_3 -> VK_NUMPAD3
    {92, 0x64},   // KP_4 -> VK_NUMPAD4
    {93, 0x65},   // KP_5 -> VK_NUMPAD5
    {94, 0x66},   // KP_6 -> VK_NUMPAD6
    {95, 0x67},   // KP_7 -> VK_NUMPAD7
    {96, 0x68},   // KP_8 -> VK_NUMPAD8
    {97, 0x69},   // KP_9 -> VK_NUMPAD9
    {98, 0x60},   // KP_0 -> VK_NUMPAD0
    {99, 0x6E},   // KP_PERIOD -> VK_DECIMAL
    {100, 0xE2},  // NONUSBACKSLASH -> VK_OEM_102
    {101, 0x5D},  // APPLICATION -> VK_APPS
    {135, 0xE2},  // INTERNATIONAL1 (Japanese backslash/ro) -> VK_OEM_102
    {137, 0xDC},  // INTERNATIONAL3 (yen) -> VK_OEM_5
    {138, 0x1C},  // INTERNATIONAL4 (henkan) -> VK_CONVERT
    {139, 0x1D},  // INTERNATIONAL5 (muhenkan) -> VK_NONCONVERT
    {224, 0xA2},  // LCTRL -> VK_LCONTROL (also sets VK_CONTROL 17)
    {225, 0xA0},  // LSHIFT -> VK_LSHIFT (also sets VK_SHIFT 16)
    {226, 0xA4},  // LALT -> VK_LMENU (also sets VK_MENU 18)
    {227, 0x5B},  // LGUI -> VK_LWIN
    {228, 0xA3},  // RCTRL -> VK_RCONTROL (also sets VK_CONTROL 17)
    {229, 0xA1},  // RSHIFT -> VK_RSHIFT (also sets VK_SHIFT 16)
    {230, 0xA5},  // RALT -> VK_RMENU (also sets VK_MENU 18)
    {231, 0x5C},  // RGUI -> VK_RWIN
}};

}  // namespace

int32_t KeyNameToVirtualKey(std::string_view name) {
  if (name.size() == 1) {
    const auto c = static_cast<unsigned char>(name[0]);
    if (std::isalpha(c)) return std::toupper(c);  // 'A'..'Z' are their own codes
    if (std::isdigit(c)) return c;                // '0'..'9' likewise
  }
  for (const TNamedKey& key : kNamedKeys) {
    if (EqualsIgnoringCase(key.name, name)) return key.code;
  }
  return -1;
}

std::string VirtualKeyToKeyName(int32_t code) {
  if (code >= kKeyA && code <= kKeyA + 25) return std::string(1, static_cast<char>('a' + (code - kKeyA)));
  if (code >= kKey0 && code <= kKey0 + 9) return std::string(1, static_cast<char>(code));
  // The first name of a code is its usual one (Return before Enter).
  for (const TNamedKey& key : kNamedKeys) {
    if (key.code == code) return std::string(key.name);
  }
  return {};
}

int32_t ScancodeToVirtualKey(int32_t scancode) {
  if (scancode >= 4 && scancode <= 29) return kKeyA + (scancode - 4);             // A..Z
  if (scancode >= 30 && scancode <= 38) return kKey0 + 1 + (scancode - 30);       // 1..9
  if (scancode == 39) return kKey0;                                               // 0
  if (scancode >= 58 && scancode <= 69) return kKeyF1 + (scancode - 58);          // F1..F12
  if (scancode >= 104 && scancode <= 115) return kKeyF1 + 12 + (scancode - 104);  // F13..F24
  for (const auto& [from, to] : kScancodeTable) {
    if (from == scancode) return to;
  }
  return 0;
}

int32_t GenericModifierOf(int32_t code) {
  switch (code) {
    case kKeyLeftShift:
    case kKeyRightShift:
      return kKeyShift;
    case kKeyLeftControl:
    case kKeyRightControl:
      return kKeyControl;
    case kKeyLeftAlt:
    case kKeyRightAlt:
      return kKeyAlt;
    default:
      return 0;
  }
}

}  // namespace velmora
