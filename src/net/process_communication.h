#pragma once
// CProcessCommunication: the channel between the engine and a debugger
// process. One message at a time crosses a shared block (a 32-bit
// little-endian length, then the bytes); the sender signals the server
// event and the receiver answers through the client event, so the next
// message waits in a queue until the previous one is acknowledged.
//
// The client (the engine) only opens objects the server (the debugger) has
// made; without a debugger the channel is invalid and every Send and Poll
// fails quietly. Operations answer true on failure.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "platform/named_channel.h"

namespace velmora {

class CProcessCommunication {
 public:
  static constexpr const char* kMemoryName = "Velmora_Debug_map";
  static constexpr const char* kServerEventName = "Velmora_Debug_server";
  static constexpr const char* kClientEventName = "Velmora_Debug_client";
  // The block the debugger makes: room for a frame's worth of log text.
  static constexpr std::size_t kDefaultSize = 1 << 20;
  // Text queued beyond this while the debugger does not answer is dropped,
  // as it is when no debugger runs.
  static constexpr std::size_t kQueueLimit = 8 << 20;

  enum class ERole { kClient, kServer };

  // Client: opens the debugger's objects. Server: creates them with `size`
  // bytes.
  explicit CProcessCommunication(ERole role, std::size_t size = kDefaultSize);
  virtual ~CProcessCommunication() = default;
  CProcessCommunication(const CProcessCommunication&) = delete;
  CProcessCommunication& operator=(const CProcessCommunication&) = delete;

  bool IsValid() const { return m_channel.IsOpen(); }
  bool IsAwaiting() const { return m_awaiting; }
  std::size_t GetQueuedCount() const { return m_queue.size(); }

  // Client: sends the bytes, or queues them while a message awaits its
  // acknowledgement. A message longer than the block goes in pieces.
  bool Send(std::string_view bytes);
  // Once a frame; never blocks.
  bool Poll();
  // Client, at the end: waits up to `milliseconds` in all for the debugger
  // to take what is queued, so the last lines and "EXIT" are not lost.
  bool Flush(int32_t milliseconds);
  // Server: waits up to `milliseconds` for a message and handles it.
  bool WaitRequest(int32_t milliseconds);

 protected:
  // Server: a message arrived; `value` (its length) is written back.
  virtual void OnRequest(std::string_view data, uint32_t& value) {}
  // Client: the debugger's answer to the message sent.
  virtual void OnReply(std::string_view data) {}

 private:
  bool Write(std::string_view bytes);
  void HandleRequest();
  std::string_view ReadBlock() const;

  ERole m_role;
  CNamedChannel m_channel;
  bool m_awaiting = false;
  std::deque<std::string> m_queue;
  std::size_t m_queued_bytes = 0;
};

}  // namespace velmora
