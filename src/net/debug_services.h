#pragma once
// CDebugServices: the engine's debug service. Log text of debug mode 2 is
// gathered during a frame and goes to the debugger as one message at the
// start of the next; the debug web server is polled on the same beat.
//
// Each log line travels with its level in front, between the bytes 0x1E and
// 0x1F ("\x1e" "2" "\x1f" "text\n"), so the debugger can colour it.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "services/debug_service.h"

namespace velmora {

class CDebugServer;
class CProcessCommunication;
class CVelmora;

struct CDebugServerOptions {
  // Listen on every interface instead of loopback only.
  bool every_interface = false;
};

class CDebugServices final : public IDebugService {
 public:
  static constexpr char kLevelStart = '\x1e';
  static constexpr char kLevelEnd = '\x1f';
  // How long the end waits for the debugger to take the last messages.
  static constexpr int32_t kExitFlushMilliseconds = 2000;
  // In runs on a virtual clock (headless) nothing paces the frames: while
  // the server runs, each poll waits this long for a client, so the game
  // neither races past its clients nor keeps a core busy.
  static constexpr int32_t kVirtualClockWait = 5;

  CDebugServices(CVelmora& engine, CDebugServerOptions options);
  ~CDebugServices() override;

  void OpenChannel() override;
  void AppendLog(int32_t level, std::string_view text) override;
  void StartServer(uint16_t port, std::string_view root) override;
  void Poll() override;
  void SendExit() override;
  void SetHttpResponse(std::string_view text) override;

  bool HasChannel() const;
  CDebugServer* GetServer() const { return m_server.get(); }

 private:
  void SendPending();

  CVelmora& m_engine;
  CDebugServerOptions m_options;
  std::unique_ptr<CProcessCommunication> m_channel;
  std::string m_pending;
  std::unique_ptr<CDebugServer> m_server;
};

}  // namespace velmora
