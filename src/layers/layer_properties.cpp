/*
 * Reads the text forms of layer properties and applies them to a display object. Numbers go
 * through strtod; colours and colour multiply go through base-16 strtoull. CheckLayerProperties
 * checks the same parameters that ApplyLayerProperties applies, so a warning can be reported while
 * the tag still runs with 0 in place of the bad value.
 */
#include "layers/layer_properties.h"

#include <cmath>
#include <cstdlib>

namespace velmora {

bool ParseLayerNumber(std::string_view text, float& value) {
  // The copy supplies the terminating zero that strtod needs, which a string_view need not have.
  const std::string copy(text);
  char* end = nullptr;
  const double result = std::strtod(copy.c_str(), &end);
  if (end == copy.c_str() || !std::isfinite(result)) return false;
  // Values beyond the float range would become infinities.
  if (std::fabs(result) > 3.0e38) return false;
  value = static_cast<float>(result);
  return true;
}

float ReadLayerNumber(std::string_view text) {
  float value = 0;
  ParseLayerNumber(text, value);
  return value;
}

bool ParseHex(std::string_view text, uint32_t& value) {
  const std::string copy(text);
  char* end = nullptr;
  // In base 16, strtoull accepts leading white space and an optional 0x prefix. A value that is
  // too large saturates to ULLONG_MAX, and the cast keeps its low 32 bits.
  const unsigned long long result = std::strtoull(copy.c_str(), &end, 16);
  if (end == copy.c_str()) return false;
  value = static_cast<uint32_t>(result);
  return true;
}

bool ParseLayerColor(std::string_view text, uint32_t& argb, bool& opaque) {
  std::string_view digits = text;
  if (digits.size() >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    digits.remove_prefix(2);
  }
  // Six stays true only for exactly six hexadecimal characters after the optional prefix.
  bool six = digits.size() == 6;
  for (char ch : digits) {
    const bool hex = (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F');
    if (!hex) six = false;
  }
  uint32_t value = 0;
  // "FF8000" reads as 0xFFFF8000 and is opaque. "80FF0000" is read whole as 0x80FF0000. "12345g"
  // falls back to the full text and reads its prefix as 0x12345, not opaque.
  if (!ParseHex(six ? digits : text, value)) return false;
  opaque = six;
  argb = six ? (0xFF000000u | value) : value;
  return true;
}

std::vector<std::string_view> SplitCommas(std::string_view text) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    if (comma == std::string_view::npos) {
      // The last part is whatever follows the final comma, so "" gives one empty part and "1,2,"
      // gives three parts, the last one empty.
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, comma - start));
    start = comma + 1;
  }
}

int32_t ParseLayerMode(std::string_view text) {
  if (text == "normal") return kLayerModeNormal;
  if (text == "add") return kLayerModeAdd;
  if (text == "screen") return kLayerModeScreen;
  if (text == "multiply") return kLayerModeMultiply;
  return -1;
}

namespace {

bool IsNumberProperty(std::string_view name) {
  return name == "left" || name == "top" || name == "alpha" || name == "anchorx" ||
         name == "anchory" || name == "xscale" || name == "yscale" || name == "rotate";
}

// The warning names the property and the raw value, and says the value is taken as 0.
std::string NotANumber(std::string_view name, std::string_view value) {
  return std::string(name) + "の値「" + std::string(value) + "」は数値ではありません。0 とします。";
}

}  // namespace

std::string CheckLayerProperties(const CParameterMap& parameters) {
  // Only the first problem in table order is reported.
  for (std::string_view name : kLayerPropertyNames) {
    auto found = parameters.find(name);
    if (found == parameters.end()) continue;
    const std::string& value = found->second;
    float number = 0;
    if (IsNumberProperty(name) && !ParseLayerNumber(value, number)) {
      return NotANumber(name, value);
    }
    if (name == "clip") {
      const auto parts = SplitCommas(value);
      // A clip with other than four parts gets no warning; ApplyLayerProperties ignores it too.
      if (parts.size() != 4) continue;
      for (std::string_view part : parts) {
        if (!ParseLayerNumber(part, number)) return NotANumber(name, value);
      }
    }
    uint32_t color = 0;
    if (name == "colormultiply" && !ParseHex(value, color)) return NotANumber(name, value);
  }
  return {};
}

void ApplyLayerProperties(const CParameterMap& parameters, IDisplayObject& object) {
  auto number = [&](std::string_view name, float& out) {
    auto found = parameters.find(name);
    if (found == parameters.end()) return false;
    out = ReadLayerNumber(found->second);
    return true;
  };
  auto text = [&](std::string_view name) -> const std::string* {
    auto found = parameters.find(name);
    return found == parameters.end() ? nullptr : &found->second;
  };
  float v = 0;
  if (number("left", v)) object.SetLeft(v);
  if (number("top", v)) object.SetTop(v);
  // Alpha is written from 0 to 255: 255 gives 1.0, and 128 gives about 0.502.
  if (number("alpha", v)) object.SetAlpha(v / 255.0f);
  if (number("anchorx", v)) object.SetAnchorX(v);
  if (number("anchory", v)) object.SetAnchorY(v);
  // Scales are percentages: 150 gives 1.5.
  if (number("xscale", v)) object.SetXScale(v / 100.0f);
  if (number("yscale", v)) object.SetYScale(v / 100.0f);
  if (number("rotate", v)) object.SetRotate(v);
  // Any text other than "0" sets the flag, the empty text included.
  if (const std::string* t = text("reversex")) object.SetReverseX(ParseLayerFlag(*t));
  if (const std::string* t = text("reversey")) object.SetReverseY(ParseLayerFlag(*t));
  if (const std::string* t = text("clip")) {
    const auto parts = SplitCommas(*t);
    if (parts.size() == 4) {
      object.SetClip(TRectF(ReadLayerNumber(parts[0]), ReadLayerNumber(parts[1]),
                            ReadLayerNumber(parts[2]), ReadLayerNumber(parts[3])));
    }
  }
  if (const std::string* t = text("layermode")) {
    const int32_t mode = ParseLayerMode(*t);
    if (mode >= 0) object.SetLayerMode(mode);
  }
  if (const std::string* t = text("negative")) object.SetNegative(ParseLayerFlag(*t));
  if (const std::string* t = text("grayscale")) object.SetGrayscale(ParseLayerFlag(*t));
  if (const std::string* t = text("colormultiply")) {
    uint32_t color = 0;
    ParseHex(*t, color);
    // A value without hex digits still sets colour multiply, to 0.
    object.SetColorMultiply(color);
  }
  if (const std::string* t = text("visible")) object.SetVisible(ParseLayerFlag(*t));
}

}  // namespace velmora
