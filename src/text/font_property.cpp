/*
 * Converts the font property set between tag parameters, a comma-separated text form and the
 * serialized save form. SetFromParameters reads each named parameter through small readers that
 * leave a field untouched when its name is absent, and scales alpha by 255 and scales by 100, so
 * alpha "255" becomes 1. ToText undoes that scaling when it writes. The word-valued fields
 * layermode, align and style use fixed name tables in both directions. Serialize writes a version
 * number and then every field in one fixed order, which Deserialize must read back in exactly that
 * order.
 */
#include "text/font_property.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "storage/serializer.h"
#include "script/script_block.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// "ＭＳ ゴシック" in UTF-8 and in Shift_JIS.
constexpr std::string_view kDefaultFaceUtf8 =
    "\xEF\xBC\xAD\xEF\xBC\xB3 \xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF";
constexpr std::string_view kDefaultFaceShiftJis = "\x82\x6C\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4E";

// The position of a word is the stored layermode value, so "normal" is 0, "multiply" 2 and
// "screen" 4. The null entry keeps index 3 without a name; WordIndex never matches it and ToText
// writes it as "normal".
constexpr const char* kLayerModeNames[] = {"normal", "add", "multiply", nullptr, "screen"};
// Indices match ETextAlign: "right" reads as 2, and ToText maps 0..3 back to these words.
constexpr const char* kAlignNames[] = {"left", "center", "right", "equalize"};

struct CStyleName {
  const char* name;
  uint32_t bit;
};
// The style parser and ToText share this table, so ToText lists set bits in this order: bold,
// italic, underline, strikeout.
constexpr CStyleName kStyleNames[] = {{"bold", kTextStyleBold},
                                      {"italic", kTextStyleItalic},
                                      {"underline", kTextStyleUnderline},
                                      {"strikeout", kTextStyleStrikeout}};

// Returns null for an absent name, which lets every reader below skip the field and keep its
// current value.
const std::string* Find(const CParameterMap& parameters, std::string_view name) {
  const auto found = parameters.find(name);
  return found == parameters.end() ? nullptr : &found->second;
}

// strtod reads the leading decimal number and gives 0 for text without one. The divisor turns
// script units into field units: alpha "128" with divisor 255 stores about 0.502, and xscale "150"
// with divisor 100 stores 1.5.
void ReadFloat(const CParameterMap& p, std::string_view name, float& out, double divisor = 1) {
  if (const std::string* v = Find(p, name)) {
    out = static_cast<float>(std::strtod(v->c_str(), nullptr) / divisor);
  }
}

void ReadInt(const CParameterMap& p, std::string_view name, int32_t& out) {
  if (const std::string* v = Find(p, name)) out = ParseScriptInt(*v);
}

// Any value that ParseScriptInt reads as nonzero counts as true, so "2" sets the flag too.
void ReadBool(const CParameterMap& p, std::string_view name, bool& out) {
  if (const std::string* v = Find(p, name)) out = ParseScriptInt(*v) != 0;
}

// Colours are read as base-16 digits: "FF8000" gives 0xFF8000, and strtoul also accepts a leading
// "0x".
void ReadColor(const CParameterMap& p, std::string_view name, uint32_t& out) {
  if (const std::string* v = Find(p, name)) {
    out = static_cast<uint32_t>(std::strtoul(v->c_str(), nullptr, 16));
  }
}

void ReadString(const CParameterMap& p, std::string_view name, std::string& out) {
  if (const std::string* v = Find(p, name)) out = *v;
}

// The index of `word` among `names` (null entries never match); -1 when absent.
template <size_t N>
int32_t WordIndex(const char* const (&names)[N], std::string_view word) {
  for (size_t i = 0; i < N; ++i) {
    if (names[i] != nullptr && word == names[i]) return static_cast<int32_t>(i);
  }
  return -1;
}

// Whole numbers inside the int32 range print without a fraction and others print with %g: 640
// gives "640", and 0.5 * 255 = 127.5 gives "127.5".
std::string Number(double value) {
  char buffer[64];
  if (std::fabs(value) < 2147483647.0 && value == std::trunc(value)) {
    std::snprintf(buffer, sizeof buffer, "%d", static_cast<int32_t>(value));
  } else {
    std::snprintf(buffer, sizeof buffer, "%g", value);
  }
  return buffer;
}

// Prints at least six upper-case hex digits, so 0 is "000000" and 0xFFFFFF is "FFFFFF".
std::string Hex(uint32_t value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%06X", value);
  return buffer;
}

}  // namespace

// Any charset other than kEncodingUtf8 gets the Shift_JIS bytes.
std::string DefaultFaceName(int32_t charset) {
  return std::string(charset == kEncodingUtf8 ? kDefaultFaceUtf8 : kDefaultFaceShiftJis);
}

CFontProperty::CFontProperty(int32_t charset) {
  face = DefaultFaceName(charset);
  // The ruby face starts equal to the base face; a later "rubyface" parameter can set it apart.
  rubyface = face;
}

void CFontProperty::SetFromParameters(const CParameterMap& p) {
  ReadFloat(p, "left", left);
  ReadFloat(p, "top", top);
  ReadFloat(p, "width", width);
  ReadFloat(p, "height", height);
  ReadFloat(p, "entireanchorx", entireanchorx);
  ReadFloat(p, "entireanchory", entireanchory);
  ReadBool(p, "anchorcenter", anchorcenter);
  // Alpha is given in 0..255 and stored divided by 255, so "255" stores 1, the default.
  ReadFloat(p, "entirealpha", entirealpha, 255);
  ReadFloat(p, "entirexscale", entirexscale, 100);
  ReadFloat(p, "entireyscale", entireyscale, 100);
  ReadFloat(p, "entirerotate", entirerotate);
  if (const std::string* v = Find(p, "layermode")) {
    const int32_t mode = WordIndex(kLayerModeNames, *v);
    if (mode >= 0) layermode = mode;
  }
  ReadBool(p, "visible", visible);
  ReadFloat(p, "alpha", alpha, 255);
  ReadFloat(p, "xscale", xscale, 100);
  ReadFloat(p, "yscale", yscale, 100);
  ReadFloat(p, "rotate", rotate);
  ReadString(p, "face", face);
  ReadString(p, "rubyface", rubyface);
  ReadInt(p, "size", size);
  ReadInt(p, "shadow", shadow);
  ReadInt(p, "outline", outline);
  ReadInt(p, "rubysize", rubysize);
  ReadInt(p, "rubyshadow", rubyshadow);
  ReadInt(p, "rubyoutline", rubyoutline);
  ReadFloat(p, "spacetop", spacetop);
  ReadFloat(p, "spacemiddle", spacemiddle);
  ReadFloat(p, "spacebottom", spacebottom);
  ReadFloat(p, "kerning", kerning);
  ReadFloat(p, "rubykerning", rubykerning);
  ReadColor(p, "color", color);
  ReadColor(p, "shadowcolor", shadowcolor);
  ReadColor(p, "outlinecolor", outlinecolor);
  if (const std::string* v = Find(p, "align")) {
    const int32_t value = WordIndex(kAlignNames, *v);
    if (value >= 0) align = value;
  }
  // A present "style" rebuilds the bits from scratch, so "style=italic" clears a bold bit set
  // earlier, and an empty value leaves no bits at all.
  if (const std::string* v = Find(p, "style")) {
    style = 0;
    bool decorated = false;
    bool with_shadow = false;
    bool with_outline = false;
    std::string_view rest(*v);
    // Splits on commas without trimming spaces, so in "bold, italic" the second word is " italic"
    // and sets no bit.
    while (true) {
      const size_t comma = rest.find(',');
      const std::string_view word = rest.substr(0, comma);
      for (const CStyleName& name : kStyleNames) {
        if (word == name.name) style |= name.bit;
      }
      // These words set the shadow and outline counts rather than style bits. Several can be
      // combined: "shadow,outline" ends with both on.
      if (word == "single" || word == "shadow" || word == "outline" || word == "outline_shadow") {
        decorated = true;
        with_shadow = with_shadow || word == "shadow" || word == "outline_shadow";
        with_outline = with_outline || word == "outline" || word == "outline_shadow";
      }
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
    // Without any of those words, shadow and outline keep their values. With them, base and ruby
    // are both set to 0 or 1, so "single" alone turns both off.
    if (decorated) {
      shadow = rubyshadow = with_shadow ? 1 : 0;
      outline = rubyoutline = with_outline ? 1 : 0;
    }
  }
  ReadBool(p, "vertical", vertical);
  ReadBool(p, "hung", hung);
  ReadInt(p, "overflow", overflow);
}

std::string CFontProperty::ToText() const {
  // Alpha and scales are multiplied back into script units: entirealpha 1 is written as "255", and
  // xscale 1.5 as "150".
  std::string out = "font";
  const auto add = [&out](const char* name, const std::string& value) {
    out += ',';
    out += name;
    out += ',';
    out += value;
  };
  add("left", Number(left));
  add("top", Number(top));
  add("width", Number(width));
  add("height", Number(height));
  add("entirealpha", Number(entirealpha * 255.0));
  add("entireanchorx", Number(entireanchorx));
  add("entireanchory", Number(entireanchory));
  add("entirerotate", Number(entirerotate));
  add("alpha", Number(alpha * 255.0));
  add("rotate", Number(rotate));
  add("size", Number(size));
  add("shadow", Number(shadow));
  add("outline", Number(outline));
  add("rubysize", Number(rubysize));
  add("rubyshadow", Number(rubyshadow));
  add("rubyoutline", Number(rubyoutline));
  add("spacetop", Number(spacetop));
  add("spacemiddle", Number(spacemiddle));
  add("spacebottom", Number(spacebottom));
  add("kerning", Number(kerning));
  add("rubykerning", Number(rubykerning));
  add("overflow", Number(overflow));
  add("entirexscale", Number(entirexscale * 100.0));
  add("entireyscale", Number(entireyscale * 100.0));
  add("xscale", Number(xscale * 100.0));
  add("yscale", Number(yscale * 100.0));
  add("color", Hex(color));
  add("shadowcolor", Hex(shadowcolor));
  add("outlinecolor", Hex(outlinecolor));
  add("face", face);
  add("rubyface", rubyface);
  add("anchorcenter", anchorcenter ? "1" : "0");
  add("visible", visible ? "1" : "0");
  add("vertical", vertical ? "1" : "0");
  add("hung", hung ? "1" : "0");
  // An out-of-range layermode, or the unnamed index 3, is written as "normal".
  const bool known_mode = layermode >= 0 && layermode <= 4 && kLayerModeNames[layermode];
  add("layermode", known_mode ? kLayerModeNames[layermode] : "normal");
  add("align", align >= 0 && align <= 3 ? kAlignNames[align] : "left");
  std::string styles;
  for (const CStyleName& name : kStyleNames) {
    if ((style & name.bit) == 0) continue;
    // Style words are joined with a backslash before each comma, so bold plus italic gives
    // "bold\,italic"; no bits give an empty value.
    if (!styles.empty()) styles += "\\,";
    styles += name.name;
  }
  add("style", styles);
  return out;
}

void CFontProperty::Serialize(CSerializer& s) const {
  // This field order, together with kSerialVersion, is the save format. Deserialize reads the same
  // sequence, so a field added or moved here must be changed there as well.
  s.WriteInt32(0, kSerialVersion);
  for (float v : {left, top, width, height, entirealpha, entireanchorx, entireanchory}) {
    s.WriteFloat(0, v);
  }
  s.WriteByte(0, anchorcenter ? 1 : 0);
  for (float v : {entirexscale, entireyscale, entirerotate}) s.WriteFloat(0, v);
  s.WriteInt32(0, layermode);
  s.WriteByte(0, visible ? 1 : 0);
  for (float v : {alpha, xscale, yscale, rotate}) s.WriteFloat(0, v);
  s.WriteString(0, face);
  s.WriteString(0, rubyface);
  for (int32_t v : {size, shadow, outline, rubysize, rubyshadow, rubyoutline}) s.WriteInt32(0, v);
  for (float v : {spacetop, spacemiddle, spacebottom, kerning, rubykerning}) s.WriteFloat(0, v);
  for (uint32_t v : {color, shadowcolor, outlinecolor}) s.WriteUInt32(0, v);
  s.WriteInt32(0, align);
  s.WriteUInt32(0, style);
  s.WriteByte(0, vertical ? 1 : 0);
  s.WriteByte(0, hung ? 1 : 0);
  s.WriteInt32(0, overflow);
}

void CFontProperty::Deserialize(CSerializer& s) {
  int32_t version = 0;
  // A missing or different version leaves every field as it was.
  if (!s.ReadInt32(0, version) || version != kSerialVersion) return;
  // Read into a copy: a body cut short leaves this property as it was.
  CFontProperty p = *this;
  uint8_t center = 0, shown = 0, vert = 0, hang = 0;
  bool ok = true;
  for (float* v : {&p.left, &p.top, &p.width, &p.height, &p.entirealpha, &p.entireanchorx,
                   &p.entireanchory}) {
    // Once ok is false, the && skips every later read, so nothing more is taken from the
    // serializer.
    ok = ok && s.ReadFloat(0, *v);
  }
  ok = ok && s.ReadByte(0, center);
  for (float* v : {&p.entirexscale, &p.entireyscale, &p.entirerotate}) ok = ok && s.ReadFloat(0, *v);
  ok = ok && s.ReadInt32(0, p.layermode) && s.ReadByte(0, shown);
  for (float* v : {&p.alpha, &p.xscale, &p.yscale, &p.rotate}) ok = ok && s.ReadFloat(0, *v);
  ok = ok && s.ReadString(0, p.face) && s.ReadString(0, p.rubyface);
  for (int32_t* v : {&p.size, &p.shadow, &p.outline, &p.rubysize, &p.rubyshadow, &p.rubyoutline}) {
    ok = ok && s.ReadInt32(0, *v);
  }
  for (float* v : {&p.spacetop, &p.spacemiddle, &p.spacebottom, &p.kerning, &p.rubykerning}) {
    ok = ok && s.ReadFloat(0, *v);
  }
  for (uint32_t* v : {&p.color, &p.shadowcolor, &p.outlinecolor}) ok = ok && s.ReadUInt32(0, *v);
  ok = ok && s.ReadInt32(0, p.align) && s.ReadUInt32(0, p.style) && s.ReadByte(0, vert) &&
       s.ReadByte(0, hang) && s.ReadInt32(0, p.overflow);
  if (!ok) return;
  // The flags were read as bytes, and any nonzero byte becomes true.
  p.anchorcenter = center != 0;
  p.visible = shown != 0;
  p.vertical = vert != 0;
  p.hung = hang != 0;
  *this = std::move(p);
}

}  // namespace velmora
