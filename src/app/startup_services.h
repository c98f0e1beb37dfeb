#pragma once
// What start-up asks of the file layer and of the operating system, in one
// interface: reading data-set files with full name resolution, probing plain
// files, the root pack path and the game data folder of the file layer,
// special folders, the save folder on disk, the single-instance lock and a
// few questions about paths. Start-up holds only this interface, so its rules
// can be followed against an in-memory double; CSystemStartupServices is the
// real one. Paths are byte strings in the name encoding unless a function
// says UTF-8.

#include <cstdint>
#include <optional>
#include <string>

namespace velmora {

enum class EInstanceLockResult { kAcquired, kHeld, kError };

class IStartupServices {
 public:
  virtual ~IStartupServices() = default;

  // The running program, as an absolute UTF-8 path.
  virtual std::string GetProgramPath() = 0;
  // Absolute UTF-8 form of a path given on the command line.
  virtual std::string GetAbsolutePath(const std::string& path) = 0;
  // What an absolute UTF-8 path names.
  virtual bool IsFolder(const std::string& path) = 0;
  virtual bool Exists(const std::string& path) = 0;
  virtual bool IsWritableFolder(const std::string& utf8Path) = 0;
  // $XDG_DATA_HOME (UTF-8).
  virtual std::string GetDataHome() = 0;

  // Relative data-set names resolve against this UTF-8 folder.
  virtual void SetGameDataFolder(const std::string& utf8Path) = 0;
  // Makes the UTF-8 folder the process's current folder (for the game's own
  // Lua file access); true on failure.
  virtual bool SetCurrentFolder(const std::string& utf8Path) = 0;
  virtual void SetRootPackPath(const std::string& path) = 0;
  // The root pack path as the file layer has it now (cleared when its index
  // could not be loaded).
  virtual std::string GetRootPackPath() = 0;
  // Whether a path opens as a plain file (with the default name encoding).
  virtual bool OpensAsFile(const std::string& path) = 0;
  // Whether the UTF-8 path is a file that holds a readable pack (a pack file,
  // or a program with a pack appended to it).
  virtual bool CarriesPack(const std::string& utf8Path) = 0;
  // A whole data-set file by name (loose file, root pack, folder packs);
  // nothing when it does not open or cannot be read.
  virtual std::optional<std::string> ReadDataFile(const std::string& name) = 0;
  // The UTF-8 folder of a Windows special-folder identifier; empty when none.
  virtual std::string GetSpecialFolderPath(int32_t csidl) = 0;
  // Creates the UTF-8 folder and every missing parent; true on failure.
  virtual bool CreateFolder(const std::string& utf8Path) = 0;

  // Takes the process-wide single-instance lock for a name and keeps it until
  // the process ends.
  virtual EInstanceLockResult AcquireInstanceLock(const std::string& name) = 0;
};

}  // namespace velmora
