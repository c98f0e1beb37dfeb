#pragma once
// TRightClickSettings: whether the right-click routine may be entered by its
// input role and which scenario file it runs. The engine keeps one with the
// rest of the routine's state (request, running flag, nesting); a boot or
// reset puts back the initial values: disabled, "rclick.iet".

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

struct TRightClickSettings {
  static constexpr std::string_view kDefaultFile = "rclick.iet";

  bool enabled = false;
  std::string file{kDefaultFile};

  // The `rclick` tag, given its parameters as read (empty when absent): the
  // routine is enabled unless "allow" is exactly "0" (an absent "allow"
  // enables it too); a present "file" replaces the routine's file.
  void Apply(std::optional<std::string_view> allow, std::optional<std::string_view> new_file);
};

}  // namespace velmora
