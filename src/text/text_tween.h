#pragma once
// CTextTween: one text effect definition made by the scetween tag: which
// property of each character (or, for the "entire" kinds, of each block)
// moves, along which curve, by how much, how long, how far apart the
// characters start, in reading or shuffled order, and whether the text
// appears (from value + diff to the value) or disappears (from the value to
// value + diff).

#include <cstdint>
#include <vector>

namespace velmora {

enum ETextTweenTarget : int32_t {
  kTextTweenLeft = 0,
  kTextTweenTop = 1,
  kTextTweenAlpha = 2,
  kTextTweenXScale = 3,
  kTextTweenYScale = 4,
  kTextTweenRotate = 5,
  kTextTweenNone = 6,
};

struct CTextTween {
  int32_t target = kTextTweenNone;
  // On whole blocks instead of characters.
  bool entire = false;
  int32_t ease = 0;
  // In the property's own units: alpha 0..1, scales as factors.
  float diff = 0;
  int32_t time = 0;
  // Milliseconds per step (one step per base character).
  int32_t delay = 0;
  bool randomdelay = false;
  bool appear = true;

  bool operator==(const CTextTween&) const = default;
};

using TextTweenList = std::vector<CTextTween>;

class CSerializer;

// A list as saved (the backlog's effects, a message layer's): a count under
// `key`, then each effect's fields in order.
void WriteTextTweens(CSerializer& serializer, uint32_t key, const TextTweenList& effects);
// False (the list unchanged) when the data does not hold a whole list.
bool ReadTextTweens(CSerializer& serializer, uint32_t key, TextTweenList& effects);

}  // namespace velmora
