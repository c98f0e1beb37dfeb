#pragma once
// CNetSubsystem: debugging over the network and between processes. It
// publishes the engine's debug service: the channel to a debugger process
// (debug mode 2) and the debug web server the debug tag starts.

#include "engine/engine_context.h"
#include "net/debug_services.h"

namespace velmora {

class CNetSubsystem final : public IEngineSubsystem {
 public:
  explicit CNetSubsystem(CDebugServerOptions options = {}) : m_options(options) {}
  // Attaches to a CVelmora only: the server reads the engine's state.
  void Attach(IEngineContext& engine, CEngineServices& services) override;

 private:
  CDebugServerOptions m_options;
};

}  // namespace velmora
