#include "platform/instance_lock.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

namespace velmora {

CInstanceLock::~CInstanceLock() { Release(); }

std::string CInstanceLock::GetLockPath(std::string_view folder, std::string_view name) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int digestLength = 0;
  EVP_Digest(name.data(), name.size(), digest, &digestLength, EVP_sha256(), nullptr);
  // 128 bits of the digest are plenty to keep two games' names apart.
  static constexpr char kHex[] = "0123456789abcdef";
  std::string path(folder);
  if (path.empty()) path = ".";
  if (path.back() != '/') path += '/';
  path += "velmora-";
  for (unsigned int i = 0; i < 16 && i < digestLength; ++i) {
    path += kHex[digest[i] >> 4];
    path += kHex[digest[i] & 0x0F];
  }
  path += ".lock";
  return path;
}

CInstanceLock::EResult CInstanceLock::Acquire(const std::string& lockPath) {
  Release();
  int fd = -1;
  do {
    fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return EResult::kError;
  int result = -1;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? EResult::kHeld : EResult::kError;
  }
  m_fd = fd;
  return EResult::kAcquired;
}

// The lock file stays: removing it would let a third process lock a new file
// of the same name while the second still waits on the old one.
void CInstanceLock::Release() {
  if (m_fd < 0) return;
  ::flock(m_fd, LOCK_UN);
  ::close(m_fd);
  m_fd = -1;
}

}  // namespace velmora
