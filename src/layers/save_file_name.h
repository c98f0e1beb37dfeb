#pragma once
// Names of files in the save folder: what the save files and the pictures
// of lysave and savess are called on disk.

#include <cstdint>
#include <string>

namespace velmora {

// `name` (in the script encoding `encoding`) as a path below the save
// folder, in UTF-8 with "/" separators and ".png" appended when its last
// component has no extension; empty when it would leave the save folder
// (absolute, a drive, or a ".." component) or names no file.
std::string SaveFileName(const std::string& name, int32_t encoding);

// `name` (in the script encoding `encoding`) in UTF-8, the form names take
// on disk.
std::string NameOnDisk(const std::string& name, int32_t encoding);

// `name` as a path below the save folder, in UTF-8 with "/" separators;
// empty when it would leave the save folder (absolute, a drive, or a ".."
// component) or names no file.
std::string SaveFolderPath(const std::string& name, int32_t encoding);

}  // namespace velmora
