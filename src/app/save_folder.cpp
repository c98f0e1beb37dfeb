#include "app/save_folder.h"

#include "storage/encoding.h"

namespace velmora {

namespace {

// SAVEPATH is written for Windows: its backslashes are separators. A trail
// byte of a two-byte character is never taken for one.
std::string ToSlashes(const std::string& path, int32_t encoding) {
  std::string result;
  result.reserve(path.size());
  for (size_t i = 0; i < path.size();) {
    const auto lead = static_cast<unsigned char>(path[i]);
    size_t length = static_cast<size_t>(CharacterLength(encoding, lead));
    if (length < 1) length = 1;
    if (length > path.size() - i) length = path.size() - i;
    if (length == 1 && lead == '\\') {
      result += '/';
    } else {
      result.append(path, i, length);
    }
    i += length;
  }
  return result;
}

std::string Join(const std::string& base, const std::string& name) {
  if (name.empty()) return base;
  if (base.empty() || base.back() == '/') return base + name;
  return base + "/" + name;
}

std::string LastComponent(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CSaveFolderChoice ChooseSaveFolder(const CSaveFolderRequest& request) {
  CSaveFolderChoice choice;
  if (!request.overrideFolder.empty()) {
    choice.path = request.overrideFolder;
    return choice;
  }
  const std::string savePath = ToSlashes(request.savePath, request.encoding);
  bool inGameFolder = true;
  if (savePath.empty()) {
    choice.path = request.gameDataPath;
  } else if (request.savePathCsidl < 0) {
    choice.path = Join(request.gameDataPath, savePath);
  } else {
    const std::string base =
        request.specialFolder ? request.specialFolder(request.savePathCsidl) : std::string();
    if (base.empty()) {
      // An identifier without a folder would put the saves at the root of the
      // file system; the game folder is the safe base.
      choice.unknownSpecialFolder = true;
      choice.path = Join(request.gameDataPath, savePath);
    } else {
      inGameFolder = false;
      choice.path = Join(base, savePath);
    }
  }
  if (inGameFolder && !request.dataHome.empty() && request.isWritable &&
      !request.isWritable(request.gameDataPath)) {
    const std::string moved =
        Join(Join(request.dataHome, "velmora"), LastComponent(request.gameDataPath));
    choice.path = Join(moved, savePath);
    choice.movedToDataHome = true;
  }
  return choice;
}

}  // namespace velmora
