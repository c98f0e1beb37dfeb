#pragma once
// The operating-system boundary of file names. Inside the engine a name is a
// byte string in a name encoding (Shift_JIS, EUC-JP or UTF-8) with
// backslashes as separators; the file system wants UTF-8 with slashes. This
// header turns one into the other, resolves relative names against the game
// data folder and finds loose files whose letter case differs from the name
// (data sets made on Windows rely on case-insensitive names). It knows
// nothing of packs.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The folder relative names resolve against (a file-system path). Start-up
// sets it to the folder of the game data; empty means the current directory.
// The engine never changes the process's current directory for this.
void SetGameDataFolder(std::string folder);
std::string GetGameDataFolder();

// The file-system paths to try for an engine name, in order: the name
// converted to UTF-8, then (for Shift_JIS and EUC-JP names whose conversion
// differs) the raw bytes. Separators become slashes (a Shift_JIS trail byte
// 0x5C is not a separator); relative names are prefixed with the game data
// folder. Empty for an empty name.
std::vector<std::string> ToSystemPaths(std::string_view name, int32_t encoding);

// Finds an existing path that matches `path` when letter case (ASCII) is
// ignored in every component; the exact spelling of a component wins over a
// case-folded match. Each folder is listed once and its listing kept until
// ClearFolderListings. Returns an empty string when nothing matches.
std::string FindPathIgnoringCase(const std::string& path);
void ClearFolderListings();

// Opens a regular file for reading ("rb") by an engine name: every
// candidate of ToSystemPaths exactly, then every candidate ignoring case.
// Folders are not opened. Null when nothing opens.
std::FILE* OpenSystemFileForReading(std::string_view name, int32_t encoding);

}  // namespace velmora
