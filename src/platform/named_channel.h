#pragma once
// CNamedChannel: a block of named shared memory and two named semaphores,
// the meeting place of the engine and a debugger on one machine. The names
// are the given base names with the user's id appended, so two users of one
// machine never meet. The creator (the debugger) removes stale objects of
// the same names first, makes them readable by its user only and removes
// them again when it ends, unless a newer debugger has replaced them; the
// other side only opens what exists.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CNamedChannel final {
 public:
  enum class ESignal { kServer, kClient };

  struct CNames {
    std::string memory;
    std::string server;
    std::string client;
  };

  CNamedChannel() = default;
  ~CNamedChannel();
  CNamedChannel(const CNamedChannel&) = delete;
  CNamedChannel& operator=(const CNamedChannel&) = delete;

  // The environment variable that names a channel of its own.
  static constexpr const char* kChannelVariable = "VELMORA_DEBUG_CHANNEL";

  // The system names of the three objects for these base names: "/" + base
  // + "." + user id, then "." + the channel name when one is set.
  static CNames MakeNames(std::string_view memory, std::string_view server,
                          std::string_view client);

  // Opens objects that exist already; true on failure (then nothing is open).
  bool Open(const CNames& names);
  // Creates the objects afresh with `size` bytes of memory; true on failure.
  bool Create(const CNames& names, std::size_t size);
  void Close();

  bool IsOpen() const { return m_memory != nullptr; }
  uint8_t* GetMemory() const { return m_memory; }
  std::size_t GetSize() const { return m_size; }

  void Signal(ESignal which);
  // Takes the signal when it is set, without waiting.
  bool TryTake(ESignal which);
  // Waits up to `milliseconds` for the signal; true when it was taken.
  bool Wait(ESignal which, int32_t milliseconds);

 private:
  void* Semaphore(ESignal which) const;
  bool IsStillOwn() const;

  CNames m_names;
  bool m_owner = false;
  // The created block's inode: the objects under the names are still ours.
  uint64_t m_identity = 0;
  uint8_t* m_memory = nullptr;
  std::size_t m_size = 0;
  void* m_server = nullptr;
  void* m_client = nullptr;
};

}  // namespace velmora
