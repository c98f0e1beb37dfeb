#pragma once
// Questions about the process's surroundings that start-up asks: environment
// variables, the runtime folder, and what a path names. Paths are UTF-8 byte
// strings with "/" separators. It does not open or read files; that is the
// storage layer's work.

#include <cstdint>
#include <string>

namespace velmora {

// The value of an environment variable; empty when it is not set.
std::string GetEnvironmentValue(const char* name);

// The folder for per-user runtime files such as locks: $XDG_RUNTIME_DIR when
// it is an absolute path to a folder, else $TMPDIR likewise, else "/tmp".
std::string GetRuntimeFolder();

enum class EPathKind { kMissing, kFile, kFolder };
EPathKind GetPathKind(const std::string& path);

// True when files can be created in the folder.
bool IsWritableFolder(const std::string& path);

// The absolute form of a path, symbolic links resolved when the path exists;
// a relative path that does not exist is joined to the current folder.
std::string GetAbsolutePath(const std::string& path);

// Makes the folder the process's current folder; true on failure.
bool SetCurrentFolder(const std::string& path);

// The running kernel's version as "major.minor" (for example "6.1"); empty
// when it cannot be read.
std::string GetSystemVersion();

// Seconds since 1970, as a seed for generators that need no repeatability.
uint32_t GetTimeSeed();

}  // namespace velmora
