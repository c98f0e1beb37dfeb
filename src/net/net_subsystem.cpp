#include "net/net_subsystem.h"

#include "engine/engine_services.h"
#include "engine/velmora.h"

namespace velmora {

void CNetSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  auto* e = dynamic_cast<CVelmora*>(&engine);
  if (e == nullptr) return;
  services.debug = std::make_shared<CDebugServices>(*e, m_options);
}

}  // namespace velmora
