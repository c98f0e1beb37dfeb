/*
 * Publishes the network services into the engine's table. Only a CVelmora gets them. The HTTP tags
 * and the online save share one set of HTTP options.
 */
#include "net/net_subsystem.h"

#include "engine/engine_services.h"
#include "engine/velmora.h"
#include "net/online_save.h"

namespace velmora {

void CNetSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  auto* e = dynamic_cast<CVelmora*>(&engine);
  if (e == nullptr) return;
  services.debug = std::make_shared<CDebugServices>(*e, m_options);
  auto http = std::make_shared<CVelmoraHttp>(*e, m_http);
  http->RegisterTags();
  services.http = http;
  services.transfer = std::make_shared<COnlineSave>(engine, m_http);
}

}  // namespace velmora
