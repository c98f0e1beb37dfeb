#pragma once
// CNativeModules: the shared libraries that scenarios call with callnative.
// A module is loaded the first time it is named and stays loaded for the
// rest of the run. A function takes one NUL-terminated byte string and
// returns one (or null); when the module also exports "Delete", the returned
// string is copied and handed back to it to be freed. Windows module names
// (".dll") are tried as ".so" first; a name without a folder is looked up in
// the game folder.

#include <map>
#include <string>
#include <string_view>

namespace velmora {

class CNativeModules final {
 public:
  CNativeModules() = default;
  ~CNativeModules();
  CNativeModules(const CNativeModules&) = delete;
  CNativeModules& operator=(const CNativeModules&) = delete;

  // Calls `method` of `module` with `parameter`; the empty string when the
  // module or the function is missing, the function returns null, or the
  // module has no "Delete" export.
  std::string Call(std::string_view module, std::string_view method, std::string_view parameter,
                   std::string_view game_folder);

 private:
  void* Load(std::string_view module, std::string_view game_folder);

  std::map<std::string, void*, std::less<>> m_handles;
};

}  // namespace velmora
