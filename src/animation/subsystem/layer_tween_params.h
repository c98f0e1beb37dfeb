#pragma once
// The parameters of the lytween tag, read and checked before any layer is
// touched, and the history entry that stands for a finished tween when a
// save is restored.

#include <cstdint>
#include <optional>
#include <string>

#include "script/script_block.h"

namespace velmora {

// The layer property a tween drives.
enum class ETweenProperty { kLeft, kTop, kAlpha, kXScale, kYScale, kRotate };

// What happens when the tween ends.
enum class ETweenCompletion {
  kNothing,
  kResume,       // sync: the script waits for the tween
  kDeleteLayer,  // delete: the layer goes
  kRunHandler,   // file, label or handler: run as an event handler
};

struct CLayerTweenParams {
  ETweenProperty property = ETweenProperty::kLeft;
  // Start and end in the property's own units (alpha 0-1, scales 1 = 100%).
  double from = 0.0;
  double to = 0.0;
  uint32_t duration = 0;
  uint32_t delay = 0;
  uint32_t loop_delay = 0;
  int32_t easing = 0;
  int32_t loops = 0;
  int32_t yoyos = 0;
  ETweenCompletion completion = ETweenCompletion::kNothing;

  // Loops or reversals without end.
  bool IsEndless() const { return loops < 0 || yoyos < 0; }
};

// The result of reading a lytween tag: no tween (a `param` outside the six
// names: the tag does nothing), an error message (UTF-8) for the tag's
// report, or the parameters.
struct CLayerTweenReading {
  bool ignored = false;
  std::string error;
  CLayerTweenParams params;
};

CLayerTweenReading ReadLayerTweenParams(const CScriptBlock& block);

// The history entry that rebuilds the tween's outcome on load: the tag
// itself for an endless tween or one that deletes its layer, otherwise an
// lyprop tag with `id` and the property set to the tag's `to` text (its
// `from` text when the tween ends reversed).
CScriptBlock MakeLayerTweenHistoryEntry(const CScriptBlock& block, const CLayerTweenParams& params);

}  // namespace velmora
