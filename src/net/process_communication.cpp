/*
 * Moves messages between the engine (client) and a debugger (server) through one shared block that
 * starts with a 4-byte length. The client keeps at most one message unacknowledged, and m_awaiting
 * marks it. Later messages wait in m_queue until Poll or Flush sees the server's reply.
 */
#include "net/process_communication.h"

#include <chrono>
#include <cstring>

namespace velmora {
namespace {

using ESignal = CNamedChannel::ESignal;

// Little-endian: the bytes 01 02 00 00 read as 0x0201, which is 513.
uint32_t ReadLength(const uint8_t* memory) {
  return static_cast<uint32_t>(memory[0]) | static_cast<uint32_t>(memory[1]) << 8 |
         static_cast<uint32_t>(memory[2]) << 16 | static_cast<uint32_t>(memory[3]) << 24;
}

void WriteLength(uint8_t* memory, uint32_t length) {
  memory[0] = static_cast<uint8_t>(length);
  memory[1] = static_cast<uint8_t>(length >> 8);
  memory[2] = static_cast<uint8_t>(length >> 16);
  memory[3] = static_cast<uint8_t>(length >> 24);
}

}  // namespace

CProcessCommunication::CProcessCommunication(ERole role, std::size_t size) : m_role(role) {
  const CNamedChannel::CNames names =
      CNamedChannel::MakeNames(kMemoryName, kServerEventName, kClientEventName);
  if (role == ERole::kClient) {
    m_channel.Open(names);
  } else {
    m_channel.Create(names, size);
  }
}

std::string_view CProcessCommunication::ReadBlock() const {
  const uint8_t* memory = m_channel.GetMemory();
  const std::size_t room = m_channel.GetSize() - 4;
  // A length beyond the block is the other side's fault: nothing is read.
  const uint32_t length = ReadLength(memory);
  // With a 1 MiB block, room is 1048572 bytes, so a length of 1048573 gives an empty view.
  if (length > room) return {};
  return {reinterpret_cast<const char*>(memory + 4), length};
}

bool CProcessCommunication::Write(std::string_view bytes) {
  uint8_t* memory = m_channel.GetMemory();
  WriteLength(memory, static_cast<uint32_t>(bytes.size()));
  if (!bytes.empty()) std::memcpy(memory + 4, bytes.data(), bytes.size());
  m_channel.Signal(ESignal::kServer);
  m_awaiting = true;
  return false;
}

bool CProcessCommunication::Send(std::string_view bytes) {
  if (!IsValid() || m_role != ERole::kClient) return true;
  const std::size_t room = m_channel.GetSize() - 4;
  // Because this is a do-while, an empty message still sends one zero-length piece. A 3 MiB
  // message in a 1 MiB block goes as three pieces of 1048572 bytes and one of 12.
  do {
    const std::string_view piece = bytes.substr(0, room);
    bytes.remove_prefix(piece.size());
    // A piece is queued while a reply is awaited or others are already queued, so it keeps its
    // order behind older messages.
    if (m_awaiting || !m_queue.empty()) {
      // Past kQueueLimit, this piece and the rest of the message are not queued and true is
      // returned. Pieces already written or queued stay.
      if (m_queued_bytes + piece.size() > kQueueLimit) return true;
      m_queue.emplace_back(piece);
      m_queued_bytes += piece.size();
    } else {
      Write(piece);
    }
  } while (!bytes.empty());
  return false;
}

bool CProcessCommunication::Poll() {
  if (!IsValid()) return true;
  if (m_role == ERole::kServer) {
    if (m_channel.TryTake(ESignal::kServer)) HandleRequest();
    return false;
  }
  if (m_awaiting) {
    if (!m_channel.TryTake(ESignal::kClient)) return false;
    OnReply(ReadBlock());
    m_awaiting = false;
  }
  if (!m_queue.empty()) {
    const std::string front = std::move(m_queue.front());
    m_queue.pop_front();
    m_queued_bytes -= front.size();
    return Write(front);
  }
  return false;
}

bool CProcessCommunication::Flush(int32_t milliseconds) {
  if (!IsValid() || m_role != ERole::kClient) return true;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (m_awaiting) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !m_channel.Wait(ESignal::kClient, static_cast<int32_t>(left.count())))
      return true;
    OnReply(ReadBlock());
    m_awaiting = false;
    // Poll sees m_awaiting false and writes the next queued message. That sets m_awaiting again,
    // so the loop runs until the queue drains or time runs out.
    if (!m_queue.empty()) Poll();
  }
  return false;
}

bool CProcessCommunication::WaitRequest(int32_t milliseconds) {
  if (!IsValid() || m_role != ERole::kServer) return true;
  if (m_channel.Wait(ESignal::kServer, milliseconds)) HandleRequest();
  return false;
}

void CProcessCommunication::HandleRequest() {
  // value starts as the received length. OnRequest may change it, and whatever it then holds is
  // written as the block's length before the client is signalled.
  uint32_t value = ReadLength(m_channel.GetMemory());
  OnRequest(ReadBlock(), value);
  WriteLength(m_channel.GetMemory(), value);
  m_channel.Signal(ESignal::kClient);
}

}  // namespace velmora
