/*
 * Chooses a screen-saver build's action from its arguments: preview flags leave, show flags run,
 * anything else shows the title, then leaves.
 */
#include "app/screen_saver.h"

namespace velmora {

EScreenSaverAction DecideScreenSaverAction(bool screenSaver,
                                           const CDynamicVariables::Map& arguments) {
  if (!screenSaver) return EScreenSaverAction::kContinue;
  if (arguments.contains("p") || arguments.contains("P")) return EScreenSaverAction::kLeave;
  if (arguments.contains("s") || arguments.contains("S")) return EScreenSaverAction::kContinue;
  return EScreenSaverAction::kShowTitleAndLeave;
}

}  // namespace velmora
