/*
 * Saves and loads lists of text tweens through CSerializer. A list is written as a count under the
 * given key, then each tween's eight fields under key 0 in a fixed order that ReadTextTweens reads
 * back the same way.
 */
#include "text/text_tween.h"

#include <utility>

#include "storage/serializer.h"

namespace velmora {
namespace {

// One effect: target, entire, ease, diff, time, delay, randomdelay, appear.
constexpr uint32_t kEffectBytes = 4 + 1 + 4 + 4 + 4 + 4 + 1 + 1;

}  // namespace

void WriteTextTweens(CSerializer& serializer, uint32_t key, const TextTweenList& effects) {
  // The field order below must match the reader and kEffectBytes; a new field has to be added in
  // all three.
  serializer.WriteCount(key, static_cast<uint32_t>(effects.size()));
  for (const CTextTween& effect : effects) {
    serializer.WriteInt32(0, effect.target);
    serializer.WriteBool(0, effect.entire);
    serializer.WriteInt32(0, effect.ease);
    serializer.WriteFloat(0, effect.diff);
    serializer.WriteInt32(0, effect.time);
    serializer.WriteInt32(0, effect.delay);
    serializer.WriteBool(0, effect.randomdelay);
    serializer.WriteBool(0, effect.appear);
  }
}

bool ReadTextTweens(CSerializer& serializer, uint32_t key, TextTweenList& effects) {
  uint32_t count = 0;
  // kEffectBytes, the written size of one effect, goes to ReadCount along with the count.
  if (!serializer.ReadCount(key, count, kEffectBytes)) return false;
  // Reads into a local list first, so after any failed read the caller's list is left unchanged.
  TextTweenList read(count);
  for (CTextTween& effect : read) {
    if (!serializer.ReadInt32(0, effect.target) || !serializer.ReadBool(0, effect.entire) ||
        !serializer.ReadInt32(0, effect.ease) || !serializer.ReadFloat(0, effect.diff) ||
        !serializer.ReadInt32(0, effect.time) || !serializer.ReadInt32(0, effect.delay) ||
        !serializer.ReadBool(0, effect.randomdelay) || !serializer.ReadBool(0, effect.appear)) {
      return false;
    }
  }
  effects = std::move(read);
  return true;
}

}  // namespace velmora
