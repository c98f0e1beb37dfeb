#pragma once
// The name of a file a tag writes into the save folder (lysave, savess).

#include <cstdint>
#include <string>

namespace velmora {

// `name` (in the script encoding `encoding`) as a path below the save
// folder, in UTF-8 with "/" separators and ".png" appended when its last
// component has no extension; empty when it would leave the save folder
// (absolute, a drive, or a ".." component) or names no file.
std::string SaveFileName(const std::string& name, int32_t encoding);

}  // namespace velmora
