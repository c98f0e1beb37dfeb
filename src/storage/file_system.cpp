#include "storage/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <vector>

#include "storage/encoding.h"
#include "storage/file.h"
#include "storage/system_path.h"

namespace velmora {
namespace {

std::string FirstSystemPath(std::string_view name, int32_t encoding) {
  std::vector<std::string> paths = ToSystemPaths(name, encoding);
  return paths.empty() ? std::string() : std::move(paths.front());
}

// Creates the folders named by every prefix that ends before a separator,
// stepping over two-byte characters by the encoding's lead-byte rule.
void CreateParentFolders(std::string_view path, int32_t encoding) {
  std::string name(path);
  for (char& c : name) {
    if (c == '/') c = '\\';
  }
  for (size_t i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    if (lead == '\\' && i > 0) {
      const std::string folder = FirstSystemPath(name.substr(0, i), encoding);
      if (!folder.empty()) mkdir(folder.c_str(), 0777);
    }
    i += static_cast<size_t>(std::max(1, CharacterLength(encoding, lead)));
  }
}

std::string Environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

std::string HomeFolder() { return Environment("HOME"); }

// An XDG base folder: the variable when it is an absolute path, else the
// fallback under the home folder.
std::string XdgBase(const char* variable, const char* fallback) {
  std::string value = Environment(variable);
  if (!value.empty() && value[0] == '/') return value;
  const std::string home = HomeFolder();
  return home.empty() ? std::string() : home + "/" + fallback;
}

// An XDG user folder (XDG_DESKTOP_DIR and friends) from user-dirs.dirs, else
// the conventional folder under the home folder.
std::string XdgUserFolder(const std::string& key, const char* fallback) {
  const std::string home = HomeFolder();
  std::ifstream dirs(XdgBase("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  std::string line;
  while (std::getline(dirs, line)) {
    if (line.rfind(key + "=\"", 0) != 0 || line.back() != '"') continue;
    std::string value = line.substr(key.size() + 2, line.size() - key.size() - 3);
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    if (!value.empty() && value[0] == '/') return value;
  }
  return home.empty() ? std::string() : home + "/" + fallback;
}

}  // namespace

int32_t SetCurrentDirectory(std::string_view path, int32_t encoding) {
  const std::string folder = FirstSystemPath(path, encoding);
  return folder.empty() ? -1 : chdir(folder.c_str());
}

bool CreateFileForWriting(std::string_view path, std::FILE** stream, int32_t encoding) {
  if (stream) *stream = nullptr;
  CreateParentFolders(path, encoding);
  const std::string file = FirstSystemPath(path, encoding);
  if (file.empty()) return true;
  std::FILE* opened = std::fopen(file.c_str(), "wb");
  if (!opened) return true;
  if (stream) {
    *stream = opened;
  } else {
    std::fclose(opened);
  }
  return false;
}

namespace {

// Writes a file through a temporary file in the same folder that `write`
// fills (true on failure) and that is renamed into place on success.
bool ReplaceFile(std::string_view path, int32_t encoding,
                 const std::function<bool(std::FILE*)>& write) {
  CreateParentFolders(path, encoding);
  const std::string file = FirstSystemPath(path, encoding);
  if (file.empty()) return true;
  std::string temporary = file + ".tmpXXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return true;
  std::FILE* stream = fdopen(fd, "wb");
  if (!stream) {
    close(fd);
    unlink(temporary.c_str());
    return true;
  }
  bool failed = write(stream);
  failed = (std::fclose(stream) != 0) || failed;
  if (!failed) {
    // mkstemp creates the file for its owner only; give it the usual mode.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(temporary.c_str(), 0666 & ~mask);
    failed = std::rename(temporary.c_str(), file.c_str()) != 0;
  }
  if (failed) unlink(temporary.c_str());
  return failed;
}

}  // namespace

bool WriteFileReplacingWith(std::string_view path, int32_t encoding,
                            const std::function<bool(std::FILE*)>& write) {
  return ReplaceFile(path, encoding, write);
}

bool WriteFileReplacing(std::string_view path, const void* bytes, size_t length, int32_t encoding) {
  return ReplaceFile(path, encoding, [&](std::FILE* stream) {
    return length > 0 && std::fwrite(bytes, 1, length, stream) != length;
  });
}

bool WriteFileDurably(std::string_view path, const void* bytes, size_t length, int32_t encoding,
                      bool keep_backup) {
  CreateParentFolders(path, encoding);
  const std::string file = FirstSystemPath(path, encoding);
  if (file.empty()) return true;
  std::string temporary = file + ".tmpXXXXXX";
  const int fd = mkstemp(temporary.data());
  if (fd < 0) return true;
  bool failed = false;
  const auto* at = static_cast<const char*>(bytes);
  size_t left = length;
  while (left > 0 && !failed) {
    const ssize_t wrote = write(fd, at, left);
    if (wrote <= 0) {
      failed = true;
    } else {
      at += wrote;
      left -= static_cast<size_t>(wrote);
    }
  }
  const mode_t mask = umask(0);
  umask(mask);
  failed = failed || fchmod(fd, 0666 & ~mask) != 0 || fsync(fd) != 0;
  failed = (close(fd) != 0) || failed;
  if (!failed && keep_backup) {
    // The old version becomes the backup through a second name, so that
    // `file` never goes missing: link, then rename over the old backup.
    const std::string backup = file + ".bak";
    const std::string link_name = backup + ".tmp";
    unlink(link_name.c_str());
    if (link(file.c_str(), link_name.c_str()) == 0) {
      if (std::rename(link_name.c_str(), backup.c_str()) != 0) unlink(link_name.c_str());
    }
  }
  if (!failed) failed = std::rename(temporary.c_str(), file.c_str()) != 0;
  if (failed) {
    unlink(temporary.c_str());
    return true;
  }
  // The rename itself lives in the folder: flush it as well.
  const size_t slash = file.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : file.substr(0, slash + 1);
  const int folder_fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY);
  if (folder_fd >= 0) {
    fsync(folder_fd);
    close(folder_fd);
  }
  return false;
}

bool CopyFileReplacing(CFile& source, std::string_view path, int32_t encoding) {
  std::vector<char> chunk(kCopyChunkSize);
  return ReplaceFile(path, encoding, [&](std::FILE* stream) {
    for (;;) {
      const int32_t got = source.Read(chunk.data(), static_cast<int32_t>(chunk.size()));
      if (got <= 0) return false;
      if (std::fwrite(chunk.data(), 1, static_cast<size_t>(got), stream) !=
          static_cast<size_t>(got)) {
        return true;
      }
    }
  });
}

int32_t RemoveFile(std::string_view path, int32_t encoding) {
  for (const std::string& file : ToSystemPaths(path, encoding)) {
    // unlink never removes a folder, even an empty one.
    if (::unlink(file.c_str()) == 0) return 0;
  }
  return -1;
}

std::time_t GetFileModificationTime(std::string_view path, std::tm* out, int32_t encoding) {
  for (const std::string& file : ToSystemPaths(path, encoding)) {
    struct stat info {};
    if (stat(file.c_str(), &info) != 0) continue;
    std::tm local{};
    if (!localtime_r(&info.st_mtime, &local)) return 0;
    local.tm_isdst = 0;
    if (out) *out = local;
    return info.st_mtime;
  }
  return 0;
}

int32_t SetFileModificationTime(std::string_view path, int64_t unixtime, int32_t encoding) {
  for (const std::string& file : ToSystemPaths(path, encoding)) {
    const timespec times[2] = {{static_cast<time_t>(unixtime), 0},
                               {static_cast<time_t>(unixtime), 0}};
    if (::utimensat(AT_FDCWD, file.c_str(), times, 0) == 0) return 0;
  }
  return -1;
}

std::string GetExecutablePath() {
  std::string path(4096, '\0');
  const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
  if (length <= 0 || static_cast<size_t>(length) >= path.size()) return {};
  path.resize(static_cast<size_t>(length));
  return path;
}

// Windows shell folders and what stands for them here:
//
//   CSIDL                          this system
//   DESKTOP, DESKTOPDIRECTORY,     XDG_DESKTOP_DIR (user-dirs.dirs), else ~/Desktop
//     COMMON_DESKTOPDIRECTORY
//   PERSONAL, COMMON_DOCUMENTS     XDG_DOCUMENTS_DIR, else ~/Documents
//   MYMUSIC                        XDG_MUSIC_DIR, else ~/Music
//   MYVIDEO                        XDG_VIDEOS_DIR, else ~/Videos
//   MYPICTURES                     XDG_PICTURES_DIR, else ~/Pictures
//   TEMPLATES                      XDG_TEMPLATES_DIR, else ~/Templates
//   APPDATA, LOCAL_APPDATA,        $XDG_DATA_HOME, else ~/.local/share (save data
//     COMMON_APPDATA                 is per user; there is no shared writable folder)
//   INTERNET_CACHE                 $XDG_CACHE_HOME, else ~/.cache
//   FONTS                          $XDG_DATA_HOME/fonts, else ~/.local/share/fonts
//   PROFILE                        $HOME
//   PROGRAMS, COMMON_PROGRAMS,     empty: no equivalent
//     WINDOWS, SYSTEM, PROGRAM_FILES, anything else
std::string GetSpecialFolderPath(int32_t csidl) {
  switch (csidl & 0xFF) {
    case kCsidlDesktop:
    case kCsidlDesktopDirectory:
    case kCsidlCommonDesktopDirectory:
      return XdgUserFolder("XDG_DESKTOP_DIR", "Desktop");
    case kCsidlPersonal:
    case kCsidlCommonDocuments:
      return XdgUserFolder("XDG_DOCUMENTS_DIR", "Documents");
    case kCsidlMyMusic:
      return XdgUserFolder("XDG_MUSIC_DIR", "Music");
    case kCsidlMyVideo:
      return XdgUserFolder("XDG_VIDEOS_DIR", "Videos");
    case kCsidlMyPictures:
      return XdgUserFolder("XDG_PICTURES_DIR", "Pictures");
    case kCsidlTemplates:
      return XdgUserFolder("XDG_TEMPLATES_DIR", "Templates");
    case kCsidlAppData:
    case kCsidlLocalAppData:
    case kCsidlCommonAppData:
      return XdgBase("XDG_DATA_HOME", ".local/share");
    case kCsidlInternetCache:
      return XdgBase("XDG_CACHE_HOME", ".cache");
    case kCsidlFonts: {
      const std::string data = XdgBase("XDG_DATA_HOME", ".local/share");
      return data.empty() ? data : data + "/fonts";
    }
    case kCsidlProfile:
      return HomeFolder();
    default:
      return {};
  }
}

}  // namespace velmora
