/*
 * Pure string work on "/"-separated paths: ClassifyGame decides the kind, LocateGame turns a path
 * and its kind into the game file and data folder, and ChooseRootPackPath probes candidate packs
 * in a fixed order through the caller's opens function, stopping at the first that opens.
 */
#include "app/game_location.h"

namespace velmora {

namespace {

// A dot before the last slash belongs to a folder name, so "a.b/game" comes back unchanged while
// "a/game.exe" gives "a/game".
std::string WithoutExtension(const std::string& path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path;
  return path.substr(0, dot);
}

// Adds a separator only when the folder does not already end in one; an empty folder gives the
// bare name.
std::string JoinPath(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

EGameKind ClassifyGame(const std::string& path, bool isFolder) {
  if (isFolder) return EGameKind::kFolder;
  const size_t slash = path.rfind('/');
  const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  // Only names longer than four characters are checked, so a file named just ".pfs" counts as an
  // executable.
  if (name.size() > 4) {
    std::string extension = name.substr(name.size() - 4);
    for (char& c : extension) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    if (extension == ".pfs") return EGameKind::kPack;
  }
  return EGameKind::kExecutable;
}

std::string GetFolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::string();
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

CGameLocation LocateGame(const std::string& absolutePath, EGameKind kind,
                         const std::string& programPath) {
  CGameLocation location;
  location.kind = kind;
  if (kind == EGameKind::kFolder) {
    location.applicationPath = programPath;
    location.gameDataPath = absolutePath;
    // Trailing slashes are dropped but a lone "/" stays, so "/games/x//" becomes "/games/x".
    while (location.gameDataPath.size() > 1 && location.gameDataPath.back() == '/') {
      location.gameDataPath.pop_back();
    }
  } else {
    location.applicationPath = absolutePath;
    location.gameDataPath = GetFolderOf(absolutePath);
  }
  return location;
}

std::string GetInstalledDemoPath(const std::string& programPath) {
  const std::string bin = GetFolderOf(programPath);
  if (bin.empty() || bin == "/") return std::string();
  return JoinPath(GetFolderOf(bin), "share/velmora/demo");
}

std::string ChooseRootPackPath(const CGameLocation& location,
                               const std::function<bool(const std::string&)>& opens) {
  switch (location.kind) {
    case EGameKind::kPack:
      return location.applicationPath;
    case EGameKind::kFolder: {
      const std::string root = JoinPath(location.gameDataPath, "root.pfs");
      return opens(root) ? root : std::string();
    }
    case EGameKind::kExecutable:
      break;
  }
  // For "/g/game.exe" the probes are "/g/game.pfs" and then "/g/root.pfs"; when neither opens, the
  // executable itself is the root pack.
  const std::string own = WithoutExtension(location.applicationPath) + ".pfs";
  if (opens(own)) return own;
  const std::string root = JoinPath(location.gameDataPath, "root.pfs");
  if (opens(root)) return root;
  return location.applicationPath;
}

}  // namespace velmora
