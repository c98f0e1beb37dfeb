#pragma once
// Where a game lives: the file that plays the executable's role, the game
// data folder (the "home" folder, where loose files are looked up and relative
// names resolve) and the choice of the root pack. Paths use "/" separators.
// It does not touch the file system: whether a candidate pack opens is asked
// through a function given by the caller.

#include <functional>
#include <string>

namespace velmora {

enum class EGameKind {
  kFolder,      // a folder of loose files, maybe with a root.pfs
  kPack,        // a .pfs pack
  kExecutable,  // a program, with a pack beside it or appended to it
};

struct CGameLocation {
  EGameKind kind = EGameKind::kExecutable;
  // The game file itself (pack or executable); for a folder the running program.
  std::string applicationPath;
  // The folder of the game file, or the folder itself; no trailing separator.
  std::string gameDataPath;
};

// The kind of an existing path: a folder is a folder; a file whose name ends in
// ".pfs" (any letter case) is a pack; any other file is an executable.
EGameKind ClassifyGame(const std::string& path, bool isFolder);

// The location for an absolute GAME path, or for the running program when
// there is no GAME (then the program is the executable).
CGameLocation LocateGame(const std::string& absolutePath, EGameKind kind,
                         const std::string& programPath);

// The folder part of a path: everything before the last "/", "/" for a file at
// the root, empty when there is no separator.
std::string GetFolderOf(const std::string& path);

// The demo game installed with the program: share/velmora/demo under the
// folder above the program's own (/usr/bin/velmora gives
// /usr/share/velmora/demo), so an installation works from any prefix. Empty
// when the program has no folder above its own.
std::string GetInstalledDemoPath(const std::string& programPath);

// The root pack: a pack is its own root pack; for an executable the path
// without extension followed by ".pfs" when that opens, else "root.pfs" in the
// game data folder when that opens, else the executable itself (a pack
// appended to it); for a folder its "root.pfs" when that opens, else none.
std::string ChooseRootPackPath(const CGameLocation& location,
                               const std::function<bool(const std::string&)>& opens);

}  // namespace velmora
