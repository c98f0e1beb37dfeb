/*
 * Maps the frameless and resizable settings to one window style.
 */
#include "app/main_window.h"

namespace velmora {

uint32_t GetMainWindowStyle(bool frameless, bool resizable) {
  if (frameless) return kWindowStylePopup;
  return resizable ? kWindowStyleResizable : kWindowStyleFixed;
}

}  // namespace velmora
