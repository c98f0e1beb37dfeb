#pragma once
// The rules that choose the save folder. Inputs are the game data folder, the
// SAVEPATH and SAVEPATH_CSIDL settings and the launcher's --save-dir; the
// operating system is asked only through the functions given (the special
// folder for an identifier, whether a folder is writable), so the rules can be
// followed without touching the disk. Paths use "/" separators.

#include <cstdint>
#include <functional>
#include <string>

namespace velmora {

struct CSaveFolderRequest {
  std::string gameDataPath;
  std::string savePath;        // ini.SavePath
  int32_t savePathCsidl = -1;  // ini.SavePathCSIDL
  std::string overrideFolder;  // --save-dir; wins over everything when set
  // Name encoding of savePath, to step over two-byte characters when its
  // backslashes are turned into "/".
  int32_t encoding = 2;
  // The user's data folder ($XDG_DATA_HOME), for games installed read-only.
  std::string dataHome;
  // The folder of a Windows special-folder identifier; empty when unknown.
  std::function<std::string(int32_t)> specialFolder;
  std::function<bool(const std::string&)> isWritable;
};

struct CSaveFolderChoice {
  std::string path;
  // The game folder was not writable; the folder under dataHome is used.
  bool movedToDataHome = false;
  // SAVEPATH_CSIDL named an identifier without a folder; the game folder was
  // taken as the base instead.
  bool unknownSpecialFolder = false;
};

CSaveFolderChoice ChooseSaveFolder(const CSaveFolderRequest& request);

}  // namespace velmora
