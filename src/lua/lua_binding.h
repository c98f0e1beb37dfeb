#pragma once
// The small binding of the engine object: the method table entry, the call
// context every API method gets (argument checks and error reports), and the
// conversions between script blocks and Lua tables. It knows the Lua C API
// and CLua; the methods themselves live in the lua_api files.
//
// Lua 5.1 raises errors with longjmp, which skips C++ destructors: the code
// here never raises a Lua error on purpose, and API methods report bad
// arguments through the log instead.

#include <lua.hpp>
#include <string>
#include <string_view>

#include "lua/lua.h"
#include "script/script_block.h"

namespace velmora {

class CLuaCall;

// One method of the engine object. `error_name` begins its argument-error
// text ("<error_name>の引数が不正です").
struct CLuaMethod {
  const char* name;
  const char* error_name;
  int (*function)(CLuaCall& call);
};

// The registration table, in registration order.
extern const CLuaMethod kLuaMethods[];
extern const size_t kLuaMethodCount;

// Fills the table at the top of the stack with the methods of `lua`.
void RegisterLuaMethods(CLua& lua, lua_State* L);

// What a method sees of its call. Arguments after the engine object start at
// stack index 2.
class CLuaCall {
 public:
  CLuaCall(CLua& lua, lua_State* L, const CLuaMethod& method)
      : m_lua(lua), m_state(L), m_method(method) {}

  CLua& Lua() { return m_lua; }
  CVelmora& Engine() { return m_lua.GetEngine(); }
  lua_State* State() { return m_state; }

  // Reports the method's argument error; the method answers nil.
  int Fail();
  // Reports another error text of the method at level 1; the method answers
  // nil.
  int Fail(std::string_view utf8);

  enum class EField { kAbsent, kPresent, kWrongType };
  // Strict types: a number is not a string and a string is not a number.
  bool String(int index, std::string& out);
  bool Number(int index, double& out);
  // Fields are read raw.
  EField StringField(int table, const char* key, std::string& out);
  EField NumberField(int table, const char* key, double& out);
  EField BooleanField(int table, const char* key, bool& out);

  // Answers a Lua boolean, number or string; 1 result.
  int Return(bool value);
  int Return(double value);
  int Return(std::string_view value);

 private:
  CLua& m_lua;
  lua_State* m_state;
  const CLuaMethod& m_method;
};

// Pushes table[key] without metamethods (a metamethod could raise an error).
void RawField(lua_State* L, int table, const char* key);

// A 32-bit integer from a Lua number, rounded down and saturated.
int32_t ToInt(double value);

// {[0] = name, line = line, parameter = {name = value, ...}}.
void PushBlockTable(lua_State* L, const CScriptBlock& block);
// {name = value, ...}.
void PushParameters(lua_State* L, const CScriptBlock::Parameters& parameters);
// A block from a tag name or a table ({[1] = name, key = text or number});
// false when the value has neither form. In debug mode the block records the
// calling Lua chunk and the negative of its line, otherwise its line is -1.
bool BuildBlock(CLua& lua, int index, CScriptBlock& block);

}  // namespace velmora
