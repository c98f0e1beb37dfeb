#pragma once
// CNetSubsystem: the network. It publishes the engine's debug service (the
// channel to a debugger process in debug mode 2 and the debug web server
// the debug tag starts), the scripts' HTTP requests (httpget, httppost) and
// the online save transfer of the unison tag.

#include "engine/engine_context.h"
#include "net/debug_services.h"
#include "net/velmora_http.h"

namespace velmora {

class CNetSubsystem final : public IEngineSubsystem {
 public:
  explicit CNetSubsystem(CDebugServerOptions options = {}, CHttpOptions http = {})
      : m_options(options), m_http(std::move(http)) {}
  // Attaches to a CVelmora only: the server reads the engine's state.
  void Attach(IEngineContext& engine, CEngineServices& services) override;

 private:
  CDebugServerOptions m_options;
  CHttpOptions m_http;
};

}  // namespace velmora
