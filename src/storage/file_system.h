#pragma once
// File-system utilities. Each takes an engine name (backslashes, a name
// encoding) and meets the operating system through system_path.h, so that
// relative names resolve against the game data folder like CFile::Open.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Windows shell folder identifiers the games ask for (CSIDL numbers).
inline constexpr int32_t kCsidlDesktop = 0x0000;
inline constexpr int32_t kCsidlPrograms = 0x0002;
inline constexpr int32_t kCsidlPersonal = 0x0005;  // "My Documents"
inline constexpr int32_t kCsidlMyMusic = 0x000D;
inline constexpr int32_t kCsidlMyVideo = 0x000E;
inline constexpr int32_t kCsidlDesktopDirectory = 0x0010;
inline constexpr int32_t kCsidlFonts = 0x0014;
inline constexpr int32_t kCsidlTemplates = 0x0015;
inline constexpr int32_t kCsidlCommonPrograms = 0x0017;
inline constexpr int32_t kCsidlCommonDesktopDirectory = 0x0019;
inline constexpr int32_t kCsidlAppData = 0x001A;
inline constexpr int32_t kCsidlLocalAppData = 0x001C;
inline constexpr int32_t kCsidlInternetCache = 0x0020;
inline constexpr int32_t kCsidlCommonAppData = 0x0023;
inline constexpr int32_t kCsidlWindows = 0x0024;
inline constexpr int32_t kCsidlSystem = 0x0025;
inline constexpr int32_t kCsidlProgramFiles = 0x0026;
inline constexpr int32_t kCsidlMyPictures = 0x0027;
inline constexpr int32_t kCsidlProfile = 0x0028;
inline constexpr int32_t kCsidlCommonDocuments = 0x002E;

// Changes the process's current directory; 0 on success, -1 on failure.
// Name resolution does not depend on it (see SetGameDataFolder).
int32_t SetCurrentDirectory(std::string_view path, int32_t encoding);

// Creates every folder on the way to `path` (ignoring failures), then opens
// the file in "wb" mode. With `stream` the open stream is handed out (the
// caller closes it), otherwise it is closed. True on failure.
bool CreateFileForWriting(std::string_view path, std::FILE** stream, int32_t encoding);

// Writes `bytes` to `path` through a temporary file in the same folder that is
// renamed into place, creating folders on the way. True on failure.
bool WriteFileReplacing(std::string_view path, const void* bytes, size_t length, int32_t encoding);

// Writes `path` through a temporary file in the same folder, as above, that
// `write` fills (returning true on failure); the file is renamed into place
// only when `write` succeeded and the stream closed cleanly, and removed
// otherwise. True on failure.
bool WriteFileReplacingWith(std::string_view path, int32_t encoding,
                            const std::function<bool(std::FILE*)>& write);

// Writes `bytes` to `path` so that no crash or power loss leaves it half
// written: a temporary file in the same folder is filled, flushed to the disk
// and renamed into place, and the folder is flushed too. With `keep_backup`
// the previous version stays beside it as `path` + ".bak" (taken over by a
// rename, so the file or its backup is whole at every moment). True on
// failure; the old file is then untouched.
bool WriteFileDurably(std::string_view path, const void* bytes, size_t length, int32_t encoding,
                      bool keep_backup);

// Copies the rest of an open file to `path` in chunks of kCopyChunkSize
// bytes, through a temporary file renamed into place. True on failure (the
// destination cannot be created or written).
inline constexpr size_t kCopyChunkSize = 1048576;
class CFile;
bool CopyFileReplacing(CFile& source, std::string_view path, int32_t encoding);

// Deletes the file (never a folder); 0 on success, -1 otherwise.
int32_t RemoveFile(std::string_view path, int32_t encoding);

// The file's last-write time in local time. Fills `out` (daylight flag 0)
// when given; 0 when the file cannot be examined.
std::time_t GetFileModificationTime(std::string_view path, std::tm* out, int32_t encoding);
// Sets the file's last-write (and last-access) time to `unixtime`; 0 on
// success, -1 otherwise.
int32_t SetFileModificationTime(std::string_view path, int64_t unixtime, int32_t encoding);

// The full path of the running executable (from /proc/self/exe), UTF-8.
std::string GetExecutablePath();

// The folder standing for a Windows shell folder (CSIDL number, flag bits
// ignored) on this system, UTF-8; empty when there is none. See the table in
// file_system.cpp.
std::string GetSpecialFolderPath(int32_t csidl);

}  // namespace velmora
