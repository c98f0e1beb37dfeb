#pragma once
// The engine fixture with helpers for Lua: a function "p" that prints its
// text through debugprint, and reading Lua values back as text.

#include <lua.hpp>

#include "../engine/engine_fixture.h"
#include "lua/lua.h"

namespace velmora {

class LuaTest : public EngineTest {
 protected:
  // A [lua] section defining p(e, text), which prints text through debugprint.
  static constexpr const char* kPrinter =
      "[lua]function p(e, text) e:tag({'debugprint', data = text}) end[/lua]\n";

  // Runs Lua source in the engine's state, with the engine object in the
  // global E; fails the test on a Lua error.
  void Run(const std::string& source) {
    CLua& lua = *m_lua->GetLua();
    lua.PushEngineObject();
    lua_setglobal(lua.GetState(), "E");
    EXPECT_FALSE(lua.RunChunk(source)) << lua.GetLastError();
  }
  // The value of a Lua expression as tostring gives it.
  std::string Eval(const std::string& expression) {
    Run("__result = tostring(" + expression + ")");
    lua_State* L = m_lua->GetLua()->GetState();
    lua_getglobal(L, "__result");
    std::string value = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
    lua_pop(L, 1);
    return value;
  }
};

}  // namespace velmora
