#pragma once
// The single-instance lock: an exclusive advisory lock (flock) on a file in
// the runtime folder, held until the object is destroyed or the process ends.
// The file name is derived from the instance name by hashing, so every name,
// whatever bytes it holds, maps to one file directly inside the folder. It
// knows nothing of system.ini; start-up decides when to take it.

#include <string>
#include <string_view>

namespace velmora {

class CInstanceLock final {
 public:
  enum class EResult {
    kAcquired,  // this process is the only instance
    kHeld,      // another process holds the lock
    kError,     // the lock file could not be opened
  };

  CInstanceLock() = default;
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  // The lock file for an instance name inside a folder:
  // "<folder>/velmora-<32 hex digits>.lock".
  static std::string GetLockPath(std::string_view folder, std::string_view name);

  // Takes the lock on the given file without waiting. Releases any lock this
  // object held before.
  EResult Acquire(const std::string& lockPath);
  void Release();
  bool IsHeld() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};

}  // namespace velmora
