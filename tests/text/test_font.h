#pragma once
// The font "vtest" at 16 pixels that the program tests of text write into
// their games: pre-rendered glyphs, so the pictures are the same on every
// machine and in both charsets.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "../fonts/rft_builder.h"
#include "graphics/png.h"
#include "layers/surface.h"
#include "storage/encoding.h"

namespace velmora {

inline constexpr const char* kCharacters = "あいうえお。かきくけこ次のページ";

// A 16 x 16 grey glyph: a frame and a pattern of its own for each code.
inline std::string GlyphPng(uint16_t code) {
  CSurface surface;
  surface.Create(16, 16, kFormatGrey, 0);
  for (int32_t y = 1; y < 15; ++y) {
    uint8_t* row = surface.GetRow(y);
    for (int32_t x = 1; x < 15; ++x) {
      const bool frame = x == 1 || x == 14 || y == 1 || y == 14;
      const bool pattern = ((x * 7 + y * 3 + code) % 5) == 0;
      row[x] = frame || pattern ? 255 : 0;
    }
  }
  std::vector<uint8_t> bytes;
  CPng::Save(surface, bytes);
  return std::string(bytes.begin(), bytes.end());
}

// The font "vtest" at 16 pixels with a glyph for every character above.
inline std::vector<uint8_t> TestFont(bool utf8) {
  std::map<uint16_t, std::string> entries;
  const std::u16string units = Utf8ToUtf16(kCharacters);
  for (char16_t unit : units) {
    uint16_t code = static_cast<uint16_t>(unit);
    if (!utf8) {
      const std::string sjis = Utf16ToShiftJis(std::u16string(1, unit));
      code = static_cast<uint16_t>(static_cast<uint8_t>(sjis[0]) << 8 | static_cast<uint8_t>(sjis[1]));
    }
    // The same picture in both charsets: the pattern follows the UTF-16 unit.
    entries[code] = GlyphPng(static_cast<uint16_t>(unit));
  }
  if (utf8) {
    entries[0] = "[FONT]\nCHARSET=UTF-8\n";
    return BuildRft("rft3", ERftLayout::kRft3Utf8, entries);
  }
  return BuildRft("rft1", ERftLayout::kRft1, entries);
}

}  // namespace velmora
