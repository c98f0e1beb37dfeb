#pragma once
// The process-wide magic-path map: a name ":key\rest" opens as the prefix
// mapped to "key" followed by "\rest". Scripts fill it (setMagicPath); only
// name resolution reads it.

#include <string>
#include <string_view>

namespace velmora {

void SetMagicPath(std::string key, std::string prefix);
// Forgets the prefix of `key` (nothing happens when there is none).
void RemoveMagicPath(std::string_view key);
void ClearMagicPaths();
// The prefix mapped to `key`; false when there is none.
bool FindMagicPath(std::string_view key, std::string& prefix);

}  // namespace velmora
