/*
 * Sets up the shared block and the two semaphores through which an engine and a debugger talk.
 * MakeNames builds the three system names; Create (the debugger's side) replaces any old objects,
 * makes new ones and records the block's inode, while Open (the other side) maps only a block that
 * already exists, belongs to this user and is big enough. Both begin with Close and return true on
 * failure, leaving nothing open. Close unlinks the objects only on the creator's side, and only
 * while IsStillOwn finds the same inode under the name. Signal, TryTake and Wait act on the
 * semaphore chosen by ESignal and do nothing while nothing is open.
 */
#include "platform/named_channel.h"

#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace velmora {
namespace {

// The members hold the semaphores as void*; this turns them back for the sem_* calls.
sem_t* AsSemaphore(void* semaphore) { return static_cast<sem_t*>(semaphore); }

// A mapped block smaller than this cannot even hold the length field and a
// terminating byte.
constexpr std::size_t kMinimumSize = 8;

}  // namespace

CNamedChannel::~CNamedChannel() { Close(); }

CNamedChannel::CNames CNamedChannel::MakeNames(std::string_view memory, std::string_view server,
                                               std::string_view client) {
  std::string suffix(1, '.');
  // Example: with uid 1000 and the variable set to "a b!", the suffix is ".1000.ab", so the base
  // "mem" becomes "/mem.1000.ab". The loop stops once the suffix reaches 64 characters.
  suffix.append(std::to_string(::getuid()));
  // A named channel lets one user run several debuggers (and tests) side by
  // side; only letters, digits, "-" and "_" are taken from the name.
  if (const char* channel = std::getenv(kChannelVariable); channel != nullptr && *channel != 0) {
    suffix += '.';
    for (const char* c = channel; *c != 0 && suffix.size() < 64; ++c) {
      if (std::isalnum(static_cast<unsigned char>(*c)) || *c == '-' || *c == '_') suffix += *c;
    }
  }
  auto name = [&suffix](std::string_view base) {
    std::string full(1, '/');
    full.append(base);
    full.append(suffix);
    return full;
  };
  CNames names;
  names.memory = name(memory);
  names.server = name(server);
  names.client = name(client);
  return names;
}

bool CNamedChannel::Open(const CNames& names) {
  Close();
  const int fd = ::shm_open(names.memory.c_str(), O_RDWR, 0);
  // Close has run, so a failure here leaves the object closed.
  if (fd < 0) return true;
  struct stat info {};
  // Only a block of our own user, of a sane size, is taken.
  if (::fstat(fd, &info) != 0 || info.st_uid != ::getuid() ||
      static_cast<std::size_t>(info.st_size) < kMinimumSize) {
    ::close(fd);
    return true;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  // The mapping stays valid after the descriptor is closed.
  void* memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  ::close(fd);
  if (memory == MAP_FAILED) return true;
  sem_t* server = ::sem_open(names.server.c_str(), 0);
  // The client semaphore is opened only after the server one. On failure, the one that did open is
  // closed but not unlinked, because this side does not own it.
  sem_t* client = server == SEM_FAILED ? SEM_FAILED : ::sem_open(names.client.c_str(), 0);
  if (server == SEM_FAILED || client == SEM_FAILED) {
    if (server != SEM_FAILED) ::sem_close(server);
    ::munmap(memory, size);
    return true;
  }
  m_names = names;
  // Not the owner, so Close never unlinks objects this side only opened.
  m_owner = false;
  m_memory = static_cast<uint8_t*>(memory);
  m_size = size;
  m_server = server;
  m_client = client;
  return false;
}

bool CNamedChannel::Create(const CNames& names, std::size_t size) {
  Close();
  if (size < kMinimumSize) return true;
  // Objects left by a debugger that was killed are replaced.
  ::shm_unlink(names.memory.c_str());
  ::sem_unlink(names.server.c_str());
  ::sem_unlink(names.client.c_str());
  // O_EXCL after the unlinks above means this call made the block itself. A rival that made it
  // first makes this fail.
  const int fd = ::shm_open(names.memory.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return true;
  void* memory = MAP_FAILED;
  struct stat info {};
  // The inode from this fstat becomes m_identity.
  if (::fstat(fd, &info) == 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0) {
    memory = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  }
  ::close(fd);
  if (memory == MAP_FAILED) {
    ::shm_unlink(names.memory.c_str());
    return true;
  }
  // Both semaphores start at 0, so no signal is pending.
  sem_t* server = ::sem_open(names.server.c_str(), O_CREAT | O_EXCL, 0600, 0);
  sem_t* client =
      server == SEM_FAILED ? SEM_FAILED : ::sem_open(names.client.c_str(), O_CREAT | O_EXCL, 0600, 0);
  // Everything made so far is undone, so that no half-built set of objects stays under the names.
  if (server == SEM_FAILED || client == SEM_FAILED) {
    if (server != SEM_FAILED) {
      ::sem_close(server);
      ::sem_unlink(names.server.c_str());
    }
    ::munmap(memory, size);
    ::shm_unlink(names.memory.c_str());
    return true;
  }
  m_names = names;
  m_owner = true;
  m_identity = static_cast<uint64_t>(info.st_ino);
  m_memory = static_cast<uint8_t*>(memory);
  m_size = size;
  m_server = server;
  m_client = client;
  return false;
}

void CNamedChannel::Close() {
  if (m_memory == nullptr) return;
  ::munmap(m_memory, m_size);
  ::sem_close(AsSemaphore(m_server));
  ::sem_close(AsSemaphore(m_client));
  // The creator checks that the block under the name is still the one it made before removing
  // anything.
  if (m_owner && IsStillOwn()) {
    ::shm_unlink(m_names.memory.c_str());
    ::sem_unlink(m_names.server.c_str());
    ::sem_unlink(m_names.client.c_str());
  }
  m_memory = nullptr;
  m_size = 0;
  m_server = nullptr;
  m_client = nullptr;
  m_owner = false;
}

bool CNamedChannel::IsStillOwn() const {
  // A debugger started later replaced all three objects; they are its now.
  const int fd = ::shm_open(m_names.memory.c_str(), O_RDONLY, 0);
  if (fd < 0) return false;
  struct stat info {};
  // Ownership is judged by the inode number alone.
  const bool own = ::fstat(fd, &info) == 0 && static_cast<uint64_t>(info.st_ino) == m_identity;
  ::close(fd);
  return own;
}

void* CNamedChannel::Semaphore(ESignal which) const {
  return which == ESignal::kServer ? m_server : m_client;
}

void CNamedChannel::Signal(ESignal which) {
  if (m_memory != nullptr) ::sem_post(AsSemaphore(Semaphore(which)));
}

bool CNamedChannel::TryTake(ESignal which) {
  if (m_memory == nullptr) return false;
  // Interrupted calls are retried; any other error, such as the count being zero, means no signal
  // was taken.
  while (::sem_trywait(AsSemaphore(Semaphore(which))) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

bool CNamedChannel::Wait(ESignal which, int32_t milliseconds) {
  if (m_memory == nullptr) return false;
  timespec deadline {};
  ::clock_gettime(CLOCK_REALTIME, &deadline);
  // sem_timedwait needs an absolute CLOCK_REALTIME deadline. Example: tv_nsec 900000000 plus 250
  // ms gives 1150000000 ns, which becomes one more second and tv_nsec 150000000. A negative wait
  // counts as 0.
  const int64_t nanoseconds =
      deadline.tv_nsec + static_cast<int64_t>(milliseconds > 0 ? milliseconds : 0) * 1000000;
  deadline.tv_sec += static_cast<time_t>(nanoseconds / 1000000000);
  deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000);
  while (::sem_timedwait(AsSemaphore(Semaphore(which)), &deadline) != 0) {
    if (errno != EINTR) return false;
  }
  return true;
}

}  // namespace velmora
