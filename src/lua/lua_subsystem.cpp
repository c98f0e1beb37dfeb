/*
 * Attaches the Lua state to a CVelmora engine only: it makes one CLua, gives ownership to the
 * engine's services, keeps just a weak reference, and registers the calllua tag.
 */
#include "lua/lua_subsystem.h"

#include "engine/engine_services.h"
#include "engine/velmora.h"
#include "lua/lua.h"

namespace velmora {

void CLuaSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  // Any other engine gets no Lua state and no tag.
  auto* e = dynamic_cast<CVelmora*>(&engine);
  if (e == nullptr) return;
  auto state = std::make_shared<CLua>(*e);
  m_lua = state;
  services.lua = std::move(state);
  engine.RegisterTag("calllua", [e](const CScriptBlock& block, bool) {
    ILuaService* lua = e->GetServices().lua.get();
    if (lua == nullptr) return;
    // The function gets the whole parameter set, "function" included.
    if (lua->CallFunction(block.GetString("function"), &block.GetParameters())) {
      e->ReportTagError(1, block, "%s", lua->GetLastError().c_str());
    }
  });
}

}  // namespace velmora
