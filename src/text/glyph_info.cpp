/*
 * Saves, loads, compares and applies glyph-tag settings for the per-layer click-wait glyph, and
 * saves and loads the backlog icon settings. Each field is written under its own numeric key, and
 * the matching read uses that key. Serialize and Deserialize of one type must therefore pair the
 * same key with the same field.
 */
#include "text/glyph_info.h"

#include "storage/serializer.h"
#include "script/script_block.h"

namespace velmora {

namespace {

// These numbers are the keys stored with each glyph field; Serialize and Deserialize depend on
// them matching field for field.
enum EGlyphKey : uint32_t {
  kHomingKey = 1,
  kLayerOnKey = 2,
  kPageLayerOnKey = 3,
  kLayerKey = 4,
  kPageLayerKey = 5,
  kPositionXKey = 6,
  kPositionYKey = 7,
  kPagePositionXKey = 8,
  kPagePositionYKey = 9,
};

// Only CIconInfo's methods use these keys, so they may repeat the glyph key numbers.
enum EIconKey : uint32_t {
  kIconOnKey = 1,
  kIconLayerKey = 2,
};

}  // namespace

void CGlyphInfo::Serialize(CSerializer& serializer) const {
  serializer.WriteBool(kHomingKey, homing);
  serializer.WriteBool(kLayerOnKey, layer_on);
  serializer.WriteBool(kPageLayerOnKey, page_layer_on);
  serializer.WriteString(kLayerKey, layer);
  serializer.WriteString(kPageLayerKey, page_layer);
  serializer.WriteInt32(kPositionXKey, position.x);
  serializer.WriteInt32(kPositionYKey, position.y);
  serializer.WriteInt32(kPagePositionXKey, page_position.x);
  serializer.WriteInt32(kPagePositionYKey, page_position.y);
}

void CGlyphInfo::Deserialize(CSerializer& serializer) {
  // Read results are ignored, so a key missing from the data leaves that field at its current
  // value.
  serializer.ReadBool(kHomingKey, homing);
  serializer.ReadBool(kLayerOnKey, layer_on);
  serializer.ReadBool(kPageLayerOnKey, page_layer_on);
  serializer.ReadString(kLayerKey, layer);
  serializer.ReadString(kPageLayerKey, page_layer);
  serializer.ReadInt32(kPositionXKey, position.x);
  serializer.ReadInt32(kPositionYKey, position.y);
  serializer.ReadInt32(kPagePositionXKey, page_position.x);
  serializer.ReadInt32(kPagePositionYKey, page_position.y);
}

void CGlyphInfo::Apply(const CScriptBlock& block) {
  // Without "layer" the glyph is off, but its path is kept for later.
  layer_on = block.Has("layer");
  if (layer_on) layer = block.GetString("layer");
  // left and top change only when given, so a tag that names only "layer" keeps the earlier
  // position.
  if (block.Has("left")) position.x = block.GetInt("left");
  if (block.Has("top")) position.y = block.GetInt("top");
  if (block.Has("rplayer")) {
    page_layer_on = true;
    page_layer = block.GetString("rplayer");
    if (block.Has("rpleft")) page_position.x = block.GetInt("rpleft");
    if (block.Has("rptop")) page_position.y = block.GetInt("rptop");
  } else {
    // Without "rplayer", the page-end glyph mirrors the ordinary one in full, including an off
    // state and the position just set. For example, layer "a" with left 10 gives page_layer "a" at
    // x 10.
    page_layer_on = layer_on;
    page_layer = layer;
    page_position = position;
  }
  // Any homing value other than "0" turns homing on; without the key, homing keeps its value.
  if (block.Has("homing")) homing = block.GetString("homing") != "0";
}

bool CGlyphInfo::operator==(const CGlyphInfo& other) const {
  return homing == other.homing && layer_on == other.layer_on &&
         page_layer_on == other.page_layer_on && layer == other.layer &&
         page_layer == other.page_layer && position == other.position &&
         page_position == other.page_position;
}

void CIconInfo::Serialize(CSerializer& serializer) const {
  serializer.WriteBool(kIconOnKey, on);
  serializer.WriteString(kIconLayerKey, layer);
}

void CIconInfo::Deserialize(CSerializer& serializer) {
  serializer.ReadBool(kIconOnKey, on);
  serializer.ReadString(kIconLayerKey, layer);
}

}  // namespace velmora
