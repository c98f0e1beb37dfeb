/*
 * Answers start-up's questions about the process's surroundings through POSIX calls: getenv, stat,
 * access, realpath, getcwd, chdir, uname and time. GetRuntimeFolder builds on GetEnvironmentValue
 * and GetPathKind, and IsWritableFolder builds on GetPathKind; the other functions stand alone.
 */
#include "platform/environment.h"

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <memory>

namespace velmora {

std::string GetEnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string GetRuntimeFolder() {
  for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
    std::string folder = GetEnvironmentValue(name);
    // Only an absolute path naming an existing folder is taken. Trailing slashes are trimmed but a
    // lone "/" is kept, so "/run/user/5/" gives "/run/user/5".
    if (!folder.empty() && folder.front() == '/' && GetPathKind(folder) == EPathKind::kFolder) {
      while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
      return folder;
    }
  }
  return "/tmp";
}

EPathKind GetPathKind(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts as a folder, and any stat failure
  // counts as missing.
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return EPathKind::kMissing;
  return S_ISDIR(info.st_mode) ? EPathKind::kFolder : EPathKind::kFile;
}

bool IsWritableFolder(const std::string& path) {
  return GetPathKind(path) == EPathKind::kFolder && ::access(path.c_str(), W_OK | X_OK) == 0;
}

std::string GetAbsolutePath(const std::string& path) {
  if (path.empty()) return path;
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  if (resolved) return resolved.get();
  // realpath fails for a path that does not exist, so such a path is kept as it is when absolute
  // and otherwise joined to getcwd's folder.
  if (path.front() == '/') return path;
  std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
  if (!cwd) return path;
  std::string joined = cwd.get();
  if (joined.back() != '/') joined += '/';
  return joined + path;
}

bool SetCurrentFolder(const std::string& path) { return ::chdir(path.c_str()) != 0; }

std::string GetSystemVersion() {
  utsname name{};
  if (uname(&name) != 0) return {};
  // "6.1.0-18-amd64" -> "6.1"
  std::string release = name.release;
  const size_t first = release.find('.');
  // A release without a dot is returned whole. Otherwise the digits after the first dot are kept,
  // so "6.1rc2" gives "6.1".
  if (first == std::string::npos) return release;
  size_t second = first + 1;
  while (second < release.size() && release[second] >= '0' && release[second] <= '9') ++second;
  return release.substr(0, second);
}

uint32_t GetTimeSeed() { return static_cast<uint32_t>(std::time(nullptr)); }

}  // namespace velmora
