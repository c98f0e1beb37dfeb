/*
 * Checks the tables that turn key names and device scancodes into Windows virtual-key codes. It
 * also checks the mapping from sided modifier keys to their generic codes, and how
 * CVirtualKeyboard combines sided and generic modifier state. The failure values differ: -1 for an
 * unknown name, 0 for an unknown scancode.
 */
#include "input/key_codes.h"

#include <gtest/gtest.h>

#include "input/virtual_keyboard.h"

namespace velmora {
namespace {

TEST(KeyNames, NamesMapToWindowsVirtualKeysIgnoringCase) {
  struct TCase {
    const char* name;
    int32_t code;
  };
  const TCase cases[] = {
      {"Return", 13},   {"return", 13}, {"ENTER", 13},    {"Escape", 27},  {"space", 32},
      {"Space", 32},    {"a", 0x41},    {"Z", 0x5A},      {"0", 0x30},     {"9", 0x39},
      {"Up", 38},       {"down", 40},   {"Left", 37},     {"Right", 39},   {"F1", 0x70},
      {"f5", 0x74},     {"F12", 0x7B},  {"LCtrl", 0xA2},  {"RCtrl", 0xA3}, {"LShift", 0xA0},
      {"RShift", 0xA1}, {"LAlt", 0xA4}, {"RAlt", 0xA5},   {"Ctrl", 17},    {"Shift", 16},
      {"Alt", 18},      {"Tab", 9},     {"BackSpace", 8}, {"Delete", 46},  {"Home", 36},
      {"End", 35},      {"PageUp", 33}, {"PageDown", 34}, {"Insert", 45},
  };
  for (const TCase& c : cases) EXPECT_EQ(KeyNameToVirtualKey(c.name), c.code) << c.name;
  // Lookup ignores only case, so each of these fails with -1: a trailing blank, a prefix like
  // "LCtr", two letters, or an F number outside F1 to F12.
  for (const char* bad : {"", "F13", "F0", "aa", "Return ", "!", "LCtr"}) {
    EXPECT_EQ(KeyNameToVirtualKey(bad), -1) << bad;
  }
}

TEST(KeyScancodes, ScancodesMapToVirtualKeys) {
  struct TCase {
    int32_t scancode;
    int32_t code;
  };
  // Letters run from A at 4 to Z at 29, and digits 1 to 9 from 30 to 38, with 0 after them at 39.
  // Return and keypad Enter both give 13. F13 is reachable by scancode though not by name.
  const TCase cases[] = {
      {4, 0x41},    // A
      {29, 0x5A},   // Z
      {30, 0x31},   // 1
      {38, 0x39},   // 9
      {39, 0x30},   // 0
      {40, 13},     // RETURN
      {88, 13},     // KP_ENTER
      {41, 27},     // ESCAPE
      {44, 32},     // SPACE
      {58, 0x70},   // F1
      {69, 0x7B},   // F12
      {104, 0x7C},  // F13
      {82, 38},     // UP
      {81, 40},     // DOWN
      {80, 37},     // LEFT
      {79, 39},     // RIGHT
      {224, 0xA2},  // LCTRL
      {228, 0xA3},  // RCTRL
      {225, 0xA0},  // LSHIFT
      {230, 0xA5},  // RALT
      {0, 0},       // UNKNOWN
      {3, 0},      {300, 0}, {-1, 0},
  };
  // Scancodes with no entry, below zero or past the table, give 0 rather than the -1 that names
  // use.
  for (const TCase& c : cases) EXPECT_EQ(ScancodeToVirtualKey(c.scancode), c.code) << c.scancode;
}

TEST(KeyScancodes, ModifiersHaveGenericCodes) {
  EXPECT_EQ(GenericModifierOf(0xA0), 16);
  EXPECT_EQ(GenericModifierOf(0xA1), 16);
  EXPECT_EQ(GenericModifierOf(0xA2), 17);
  EXPECT_EQ(GenericModifierOf(0xA3), 17);
  EXPECT_EQ(GenericModifierOf(0xA4), 18);
  EXPECT_EQ(GenericModifierOf(0xA5), 18);
  // Only sided codes have a generic parent; a generic code or an ordinary key gives 0.
  EXPECT_EQ(GenericModifierOf(17), 0);
  EXPECT_EQ(GenericModifierOf(13), 0);
}

TEST(VirtualKeyboard, SidedModifierHoldsTheGenericCodeWhileEitherSideIsDown) {
  CVirtualKeyboard keyboard;
  keyboard.SetKey(0xA2, true);  // LCtrl
  EXPECT_TRUE(keyboard.IsDown(0xA2));
  EXPECT_TRUE(keyboard.IsDown(17));
  EXPECT_FALSE(keyboard.IsDown(0xA3));
  keyboard.SetKey(0xA3, true);
  keyboard.SetKey(0xA2, false);
  // The generic Ctrl code stays down until both LCtrl and RCtrl are up, so it reflects either side
  // rather than the last change.
  EXPECT_TRUE(keyboard.IsDown(17));  // right side still down
  keyboard.SetKey(0xA3, false);
  EXPECT_FALSE(keyboard.IsDown(17));
  keyboard.SetKey(18, true);  // generic Alt on its own
  EXPECT_TRUE(keyboard.IsDown(18));
  // Setting a generic code directly marks neither sided code down.
  EXPECT_FALSE(keyboard.IsDown(0xA4));
  keyboard.SetKey(0xA0, true);
  // ReleaseAll clears sided keys together with the generic codes derived from them.
  keyboard.ReleaseAll();
  EXPECT_FALSE(keyboard.IsDown(18));
  EXPECT_FALSE(keyboard.IsDown(16));
  keyboard.SetKey(0, true);
  keyboard.SetKey(256, true);
  keyboard.SetKey(-3, true);
  // Codes 0, 256 and -3 are expected to be ignored by SetKey, so none of them reads as down
  // afterwards.
  EXPECT_FALSE(keyboard.IsDown(0));
  EXPECT_FALSE(keyboard.IsDown(256));
}

}  // namespace
}  // namespace velmora
