#pragma once
// CGlyphInfo: the click-wait glyph settings of one message layer: the layer
// shown at ordinary click waits, the one shown at waits that end a page, and
// whether the glyph is carried to the end of the text (homing).
//
// CIconInfo: the layer a message layer shows while the backlog is open.
//
// Both are kept per message layer name and saved with the game; a reader
// keeps the defaults of any key it does not find.

#include <string>

#include "layers/geometry.h"
#include "storage/serializable.h"

namespace velmora {

class CScriptBlock;

class CGlyphInfo final : public ISerializable {
 public:
  bool homing = false;
  bool layer_on = false;
  bool page_layer_on = false;
  std::string layer;
  std::string page_layer;
  TPoint<int> position;
  TPoint<int> page_position;

  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;

  // The settings of a `glyph` tag: "layer", "left", "top", "rplayer",
  // "rpleft", "rptop", "homing".
  void Apply(const CScriptBlock& block);

  bool operator==(const CGlyphInfo& other) const;
};

class CIconInfo final : public ISerializable {
 public:
  bool on = false;
  std::string layer;

  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;

  bool operator==(const CIconInfo& other) const {
    return on == other.on && layer == other.layer;
  }
};

}  // namespace velmora
