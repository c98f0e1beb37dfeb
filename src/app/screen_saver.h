#pragma once
// The screen-saver rules: a game built as a screen saver is started by the
// desktop with "/p" (preview), "/c" (configure) or "/s" (show).

#include "app/dynamic_variables.h"

namespace velmora {

enum class EScreenSaverAction {
  kContinue,          // not a screen saver, or "s"/"S": the game runs
  kLeave,             // "p"/"P": nothing to show in a preview, leave at once
  kShowTitleAndLeave  // anything else: show the title box, then leave
};

EScreenSaverAction DecideScreenSaverAction(bool screenSaver,
                                           const CDynamicVariables::Map& arguments);

}  // namespace velmora
