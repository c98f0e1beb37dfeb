/*
 * Applies the rclick tag's parameters: only an allow of exactly "0" disables the routine, and a
 * given file replaces the current one.
 */
#include "input/right_click_settings.h"

namespace velmora {

void TRightClickSettings::Apply(std::optional<std::string_view> allow,
                                std::optional<std::string_view> new_file) {
  enabled = !(allow && *allow == "0");
  if (new_file) file = std::string(*new_file);
}

}  // namespace velmora
