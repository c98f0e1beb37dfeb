// pluto.unpersist on arbitrary bytes: every input either gives a value or a
// Lua error, never a crash, a hang or a large allocation.
#include <cstddef>
#include <cstdint>
#include <lua.hpp>

#include "lua/pluto.h"

namespace {

lua_State* State() {
  static lua_State* state = [] {
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    lua_pushcfunction(L, velmora::OpenPluto);
    lua_call(L, 0, 0);
    // Permanents for the seeds: "print" and 1 stand for functions.
    luaL_dostring(L, "permanents = {print = print, [1] = type}");
    return L;
  }();
  return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  lua_State* L = State();
  lua_settop(L, 0);
  lua_getglobal(L, "pluto");
  lua_getfield(L, -1, "unpersist");
  lua_getglobal(L, "permanents");
  lua_pushlstring(L, reinterpret_cast<const char*>(data), size);
  lua_pcall(L, 2, 1, 0);
  lua_settop(L, 0);
  lua_gc(L, LUA_GCCOLLECT, 0);
  return 0;
}
