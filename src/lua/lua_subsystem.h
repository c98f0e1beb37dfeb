#pragma once
// CLuaSubsystem: the game's Lua attached to an engine. It makes the one Lua
// state, publishes it as the engine's Lua service (the [lua] sections, the
// hooks and the filters go through that) and registers the calllua tag.
// The state acts on the engine object through the script API, so it is made
// for one engine and lives as long as the engine keeps its service.

#include <memory>

#include "engine/engine_context.h"

namespace velmora {

class CLua;

class CLuaSubsystem final : public IEngineSubsystem {
 public:
  // Attaches to a CVelmora only: the script API is the engine object's.
  void Attach(IEngineContext& engine, CEngineServices& services) override;
  // The state once attached; null before, and after the engine let it go.
  std::shared_ptr<CLua> GetLua() const { return m_lua.lock(); }

 private:
  // The engine's service owns the state: it goes first when the engine
  // ends, while everything the script API reaches still exists.
  std::weak_ptr<CLua> m_lua;
};

}  // namespace velmora
