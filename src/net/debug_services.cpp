/*
 * Bridges the engine's debug hooks to a debugger process and the debug web server. Log text is
 * buffered in m_pending and sent as one message by Poll or SendExit. Poll also drives the web
 * server, and SetHttpResponse passes Lua's answer on to it.
 */
#include "net/debug_services.h"

#include "engine/velmora.h"
#include "net/debug_server.h"
#include "net/process_communication.h"

namespace velmora {

CDebugServices::CDebugServices(CVelmora& engine, CDebugServerOptions options)
    : m_engine(engine), m_options(options) {}

CDebugServices::~CDebugServices() = default;

bool CDebugServices::HasChannel() const { return m_channel && m_channel->IsValid(); }

void CDebugServices::OpenChannel() {
  if (HasChannel()) return;
  // The engine is the client end of the channel; an already valid channel is kept.
  m_channel = std::make_unique<CProcessCommunication>(CProcessCommunication::ERole::kClient);
}

void CDebugServices::AppendLog(int32_t level, std::string_view text) {
  if (!HasChannel()) return;
  // Level 2 and "hi\n" append "\x1e2\x1fhi\n". Without a channel, the text is dropped.
  m_pending += kLevelStart;
  m_pending += std::to_string(level);
  m_pending += kLevelEnd;
  m_pending += text;
}

void CDebugServices::SendPending() {
  if (m_pending.empty() || !HasChannel()) return;
  // The debugger reads the text as a C string.
  m_pending += '\0';
  m_channel->Send(m_pending);
  m_pending.clear();
}

void CDebugServices::StartServer(uint16_t port, std::string_view root) {
  if (m_server) return;
  auto server = std::make_unique<CDebugServer>(m_engine, std::string(root),
                                               m_options.every_interface);
  // A port that cannot be opened leaves no server, so a later tag may try
  // another.
  if (!server->Start(port)) m_server = std::move(server);
}

void CDebugServices::Poll() {
  if (HasChannel()) {
    SendPending();
    m_channel->Poll();
  }
  // The wait is used only on a virtual clock.
  if (m_server) m_server->Poll(m_engine.IsWallClockVirtual() ? kVirtualClockWait : 0);
}

void CDebugServices::SendExit() {
  if (!HasChannel()) return;
  SendPending();
  // Five bytes, so the zero that ends "EXIT" is sent too, like the zero SendPending appends.
  m_channel->Send(std::string_view("EXIT", 5));
  m_channel->Flush(kExitFlushMilliseconds);
}

void CDebugServices::SetHttpResponse(std::string_view text) {
  if (m_server) m_server->SetResponse(text);
}

}  // namespace velmora
