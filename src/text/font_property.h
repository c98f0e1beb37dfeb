#pragma once
// CFontProperty: the look of new message text: the text area, the
// whole-text transform, the per-character transform, faces and sizes of
// base text and ruby, spacing, colours, alignment, style, writing direction
// and what happens when the area overflows. Text layers copy what they need
// from it when blocks and characters are made, so a change affects only
// text added afterwards.
//
// It has three forms: the fields, the text form (a comma list beginning
// with "font", used to show and copy the set), and the serialized form of
// saves. Tags set it from their parameters (SetFromParameters).

#include <cstdint>
#include <string>

#include "storage/serializable.h"
#include "script/parameter_map.h"

namespace velmora {

// Alignments of a line.
enum ETextAlign : int32_t {
  kAlignLeft = 0,
  kAlignCenter = 1,
  kAlignRight = 2,
  kAlignEqualize = 3,
};

// Style bits.
inline constexpr uint32_t kTextStyleBold = 0x08;
inline constexpr uint32_t kTextStyleItalic = 0x10;
inline constexpr uint32_t kTextStyleUnderline = 0x20;
inline constexpr uint32_t kTextStyleStrikeout = 0x40;

// The fields, apart so that they compare as a whole.
struct CFontPropertyFields {
  bool operator==(const CFontPropertyFields&) const = default;

  float left = 0;
  float top = 0;
  float width = 640;
  float height = 480;
  float entireanchorx = 0;
  float entireanchory = 0;
  bool anchorcenter = true;
  float entirealpha = 1;
  float entirexscale = 1;
  float entireyscale = 1;
  float entirerotate = 0;
  int32_t layermode = 0;
  bool visible = true;
  float alpha = 1;
  float xscale = 1;
  float yscale = 1;
  float rotate = 0;
  std::string face;
  std::string rubyface;
  int32_t size = 24;
  int32_t shadow = 0;
  int32_t outline = 0;
  int32_t rubysize = 8;
  int32_t rubyshadow = 0;
  int32_t rubyoutline = 0;
  float spacetop = 0;
  float spacemiddle = 0;
  float spacebottom = 0;
  float kerning = 0;
  float rubykerning = 0;
  uint32_t color = 0xFFFFFF;
  uint32_t shadowcolor = 0;
  uint32_t outlinecolor = 0;
  int32_t align = kAlignLeft;
  uint32_t style = 0;
  bool vertical = false;
  bool hung = true;
  int32_t overflow = 0;
};

class CFontProperty : public CFontPropertyFields, public ISerializable {
 public:
  static constexpr int32_t kSerialVersion = 2;

  // The defaults; the face names are stored in `charset` (an encoding code
  // of storage/encoding.h).
  explicit CFontProperty(int32_t charset = 0);

  // Sets every property named among `parameters` (tag parameters): numbers
  // by the C library's decimal reading, alpha in 0..255 and scales in
  // percent, colours in hexadecimal, flags as integers other than 0, the
  // words of layermode and align (an unknown word keeps the value), and the
  // comma list of "style".
  void SetFromParameters(const CParameterMap& parameters);
  // "font,left,0,top,0,..." (see the .cpp for the order).
  std::string ToText() const;

  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;

  bool operator==(const CFontProperty& other) const {
    return static_cast<const CFontPropertyFields&>(*this) ==
           static_cast<const CFontPropertyFields&>(other);
  }
};

// The default face name ("ＭＳ ゴシック") in `charset`.
std::string DefaultFaceName(int32_t charset);

}  // namespace velmora
