#pragma once
// The layer properties scripts set by name (left, top, alpha, ... visible)
// with their text forms: how each value is read and applied to a display
// object, and the reading helpers the layer tags share (numbers, colours,
// comma lists).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "layers/display_object.h"
#include "script/parameter_map.h"

namespace velmora {

// The property names in the order they are applied.
inline constexpr std::string_view kLayerPropertyNames[] = {
    "left",     "top",      "alpha",  "anchorx",   "anchory",  "xscale",
    "yscale",   "rotate",   "reversex", "reversey", "clip",    "layermode",
    "negative", "grayscale", "colormultiply", "visible"};

// The C library's lenient reading of a number (leading white space, a
// numeric prefix, "12px" is 12). False when no digit converts or the value
// is not finite; `value` is then left unchanged.
bool ParseLayerNumber(std::string_view text, float& value);
// The same reading as scripts get it: 0 when no digit converts (or the value
// is not finite), so one bad value never stops the rest of a tag.
float ReadLayerNumber(std::string_view text);
// Base-16 reading with an optional "0x"; false when no digit converts.
bool ParseHex(std::string_view text, uint32_t& value);
// A flag: any text other than "0" is true.
inline bool ParseLayerFlag(std::string_view text) { return text != "0"; }
// A colour: "0x" and six hexadecimal digits, or six digits, are an opaque
// RGB colour (alpha 255, `opaque` true); any other text is a full
// 0xAARRGGBB value. False when no digit converts.
bool ParseLayerColor(std::string_view text, uint32_t& argb, bool& opaque);
// Splits at commas.
std::vector<std::string_view> SplitCommas(std::string_view text);
// "normal", "add", "screen", "multiply" as layer modes; -1 for other text.
int32_t ParseLayerMode(std::string_view text);

// A warning text when a property value present in `parameters` has no
// digits to read (it is then applied as 0); empty when every present value
// reads as written.
std::string CheckLayerProperties(const CParameterMap& parameters);
// Applies every property present, in table order, to `object`: numbers as
// floats (0 without digits), alpha / 255, scales / 100, clip "x,y,w,h" (any
// other number of parts is ignored), layer mode names (other text is
// ignored), colour multiply in base 16 (0 without digits), flags.
void ApplyLayerProperties(const CParameterMap& parameters, IDisplayObject& object);

}  // namespace velmora
