/*
 * Bridges the method table to Lua. RegisterLuaMethods turns each kLuaMethods entry into a C
 * closure that carries the CLua and the entry as light userdata, and stores it under the entry's
 * name in the table at the stack top. When Lua calls such a closure, Trampoline builds a CLuaCall,
 * checks that argument 1 is the engine object, and hands the call to the method. CLuaCall gives
 * methods typed argument and field readers, Return overloads that push one result, and Fail, which
 * logs an argument error and pushes nil. Free helpers clamp numbers and copy script blocks between
 * C++ and Lua tables in both directions.
 */
#include "lua/lua_binding.h"

#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/velmora.h"

namespace velmora {
namespace {

// The two upvalues are the ones RegisterLuaMethods bound: the CLua and the method entry.
int Trampoline(lua_State* L) {
  CLua& lua = *static_cast<CLua*>(lua_touserdata(L, lua_upvalueindex(1)));
  const auto& method = *static_cast<const CLuaMethod*>(lua_touserdata(L, lua_upvalueindex(2)));
  CLuaCall call(lua, L, method);
  // Called as e.name(...) instead of e:name(...): no engine object first.
  if (!lua.IsEngineObject(1)) return call.Fail();
  return method.function(call);
}

// Floors the value and prints it as an integer. Inside about ±9.2e18 it goes through long long,
// and outside that range through %.0f. For example, 3.7 gives "3" and -0.5 gives "-1".
std::string NumberText(double value) {
  const double floored = std::floor(value);
  if (floored >= -9.2e18 && floored <= 9.2e18) {
    return std::to_string(static_cast<long long>(floored));
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.0f", floored);
  return text;
}

}  // namespace

// A relative index is turned into an absolute one before the key is pushed, since pushing shifts
// negative indexes. For example, index -1 with top 5 becomes 5. Pseudo-indexes at or below
// LUA_REGISTRYINDEX are left as they are. The raw get ignores metatables and leaves the value on
// the stack.
void RawField(lua_State* L, int table, const char* key) {
  if (table < 0 && table > LUA_REGISTRYINDEX) table = lua_gettop(L) + table + 1;
  lua_pushstring(L, key);
  lua_rawget(L, table);
}

// The target table must be at the stack top, and it stays there after the loop.
void RegisterLuaMethods(CLua& lua, lua_State* L) {
  for (size_t i = 0; i < kLuaMethodCount; ++i) {
    lua_pushlightuserdata(L, &lua);
    lua_pushlightuserdata(L, const_cast<CLuaMethod*>(&kLuaMethods[i]));
    lua_pushcclosure(L, Trampoline, 2);
    lua_setfield(L, -2, kLuaMethods[i].name);
  }
}

// The message is the entry's error name plus the suffix, logged at level 1. Pushing nil and
// answering 1 makes a failing method return nil to Lua.
int CLuaCall::Fail() {
  m_lua.ReportArgumentError(1, m_lua.Text(std::string(m_method.error_name) + "の引数が不正です"));
  lua_pushnil(m_state);
  return 1;
}

int CLuaCall::Fail(std::string_view utf8) {
  m_lua.ReportArgumentError(1, m_lua.Text(utf8));
  lua_pushnil(m_state);
  return 1;
}

bool CLuaCall::String(int index, std::string& out) {
  if (lua_type(m_state, index) != LUA_TSTRING) return false;
  size_t length = 0;
  const char* text = lua_tolstring(m_state, index, &length);
  out.assign(text, length);
  return true;
}

bool CLuaCall::Number(int index, double& out) {
  if (lua_type(m_state, index) != LUA_TNUMBER) return false;
  out = lua_tonumber(m_state, index);
  return true;
}

// A nil field answers kAbsent and leaves out untouched; any non-string answers kWrongType. The
// stack is left balanced.
CLuaCall::EField CLuaCall::StringField(int table, const char* key, std::string& out) {
  RawField(m_state, table, key);
  EField result = EField::kAbsent;
  if (!lua_isnil(m_state, -1)) result = String(-1, out) ? EField::kPresent : EField::kWrongType;
  lua_pop(m_state, 1);
  return result;
}

CLuaCall::EField CLuaCall::NumberField(int table, const char* key, double& out) {
  RawField(m_state, table, key);
  EField result = EField::kAbsent;
  if (!lua_isnil(m_state, -1)) result = Number(-1, out) ? EField::kPresent : EField::kWrongType;
  lua_pop(m_state, 1);
  return result;
}

CLuaCall::EField CLuaCall::BooleanField(int table, const char* key, bool& out) {
  RawField(m_state, table, key);
  EField result = EField::kAbsent;
  if (lua_type(m_state, -1) == LUA_TBOOLEAN) {
    out = lua_toboolean(m_state, -1) != 0;
    result = EField::kPresent;
  } else if (!lua_isnil(m_state, -1)) {
    result = EField::kWrongType;
  }
  lua_pop(m_state, 1);
  return result;
}

int CLuaCall::Return(bool value) {
  lua_pushboolean(m_state, value ? 1 : 0);
  return 1;
}

int CLuaCall::Return(double value) {
  lua_pushnumber(m_state, value);
  return 1;
}

int CLuaCall::Return(std::string_view value) {
  lua_pushlstring(m_state, value.data(), value.size());
  return 1;
}

// NaN gives 0, and other values are floored and then clamped to int32_t. For example, -1.5 gives
// -2, and 3e10 gives 2147483647.
int32_t ToInt(double value) {
  if (std::isnan(value)) return 0;
  const double floored = std::floor(value);
  if (floored <= std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  if (floored >= std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(floored);
}

void PushParameters(lua_State* L, const CScriptBlock::Parameters& parameters) {
  lua_createtable(L, 0, static_cast<int>(parameters.size()));
  for (const auto& [name, value] : parameters) {
    lua_pushlstring(L, name.data(), name.size());
    lua_pushlstring(L, value.data(), value.size());
    lua_rawset(L, -3);
  }
}

// Writes {[0] = name, line, parameter}, which is the shape ReadBlockTable reads back.
void PushBlockTable(lua_State* L, const CScriptBlock& block) {
  lua_createtable(L, 1, 2);
  const std::string& name = block.GetName();
  lua_pushlstring(L, name.data(), name.size());
  lua_rawseti(L, -2, 0);
  lua_pushinteger(L, block.GetLine());
  lua_setfield(L, -2, "line");
  PushParameters(L, block.GetParameters());
  lua_setfield(L, -2, "parameter");
}

// A string is a tag name with no parameters. A table needs its name at [1], unlike the [0] of
// PushBlockTable. Its other string keys become parameters, with number values turned into text, so
// {"move", x=10.5} sets x to "10". Values of other types are ignored.
bool BuildBlock(CLua& lua, int index, CScriptBlock& block) {
  lua_State* L = lua.GetState();
  // The absolute index is needed because lua_next pushes above the table.
  if (index < 0) index = lua_gettop(L) + index + 1;
  const int type = lua_type(L, index);
  if (type == LUA_TSTRING) {
    size_t length = 0;
    const char* name = lua_tolstring(L, index, &length);
    block = CScriptBlock(std::string(name, length));
  } else if (type == LUA_TTABLE) {
    lua_rawgeti(L, index, 1);
    if (lua_type(L, -1) != LUA_TSTRING) {
      lua_pop(L, 1);
      return false;
    }
    size_t length = 0;
    const char* name = lua_tolstring(L, -1, &length);
    block = CScriptBlock(std::string(name, length));
    lua_pop(L, 1);
    lua_pushnil(L);
    while (lua_next(L, index) != 0) {
      // Only string keys; lua_tolstring would change a number key under lua_next.
      if (lua_type(L, -2) == LUA_TSTRING) {
        size_t key_length = 0;
        const char* key = lua_tolstring(L, -2, &key_length);
        const int value_type = lua_type(L, -1);
        if (value_type == LUA_TSTRING) {
          size_t value_length = 0;
          const char* value = lua_tolstring(L, -1, &value_length);
          block.SetString(std::string_view(key, key_length), std::string(value, value_length));
        } else if (value_type == LUA_TNUMBER) {
          block.SetString(std::string_view(key, key_length), NumberText(lua_tonumber(L, -1)));
        }
      }
      lua_pop(L, 1);
    }
  } else {
    return false;
  }
  block.SetLine(-1);
  if (lua.GetEngine().GetDebugMode() != 0) {
    lua_Debug ar{};
    // Level 1 is the Lua function that called the engine method, since level 0 is the running C
    // closure.
    if (lua_getstack(L, 1, &ar) != 0 && lua_getinfo(L, "Sl", &ar) != 0) {
      const char* source = ar.source != nullptr ? ar.source : "";
      block.SetSource(source[0] == '@' ? source + 1 : source);
      block.SetLine(ar.currentline > 0 ? -ar.currentline : -1);
    }
  }
  return true;
}

}  // namespace velmora
