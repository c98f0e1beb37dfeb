/*
 * Hosts the engine's Lua state. The constructor opens the standard libraries, sets package.path
 * from the program and game folders, builds the engine object (a userdata whose metatable carries
 * the API methods) and opens Pluto. CallFunction resolves a dotted global path inside a protected
 * call, then calls the function with the engine object and the tag's parameters. The tag, event
 * and log filters are held as registry references and run through CallFilter. Each entry point
 * restores the stack top it found, stores a Lua error in m_last_error and returns true on failure.
 */
#include "lua/lua.h"

#include <lua.hpp>
#include <new>

#include "engine/velmora.h"
#include "lua/lua_binding.h"
#include "lua/pluto.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

constexpr const char* kFunctionNotFound = "指定されたfunctionが見つかりません";

// A dotted function name for LookUpFunction.
struct CFunctionLookup {
  std::string_view name;
  int32_t encoding;
};

// Whether `index` can be indexed: a table, or a value whose metatable has
// __index. Indexing anything else would be a Lua error; here it is "not found".
bool IsIndexable(lua_State* L, int index) {
  if (lua_istable(L, index)) return true;
  // luaL_getmetafield pushes the field only when it exists, so the pop is needed only on success.
  if (luaL_getmetafield(L, index, "__index") == 0) return false;
  lua_pop(L, 1);
  return true;
}

// lua_CFunction: the value at the dotted path (argument: a CFunctionLookup),
// or nil when a step is missing or cannot be indexed.
int LookUpFunction(lua_State* L) {
  const auto* lookup = static_cast<const CFunctionLookup*>(lua_touserdata(L, 1));
  const std::string_view name = lookup->name;
  // Drops the argument so that the value being walked is always the single slot at -1.
  lua_settop(L, 0);
  lua_pushvalue(L, LUA_GLOBALSINDEX);
  size_t start = 0;
  // i advances by CharacterLength of the lead byte in the script encoding, clamped to the name's
  // end, so "." is only looked for at character starts; for "a.b" the keys are "a" and then "b".
  for (size_t i = 0;;) {
    const bool end = i >= name.size();
    if (end || name[i] == '.') {
      if (!IsIndexable(L, -1)) {
        lua_pushnil(L);
        return 1;
      }
      lua_pushlstring(L, name.data() + start, i - start);
      lua_gettable(L, -2);
      lua_remove(L, -2);
      // A nil step ends the walk early with nil; at the end of the name the last value is returned
      // whatever its type.
      if (end || lua_isnil(L, -1)) return 1;
      start = ++i;
      continue;
    }
    i +=
        static_cast<size_t>(CharacterLength(lookup->encoding, static_cast<unsigned char>(name[i])));
    if (i > name.size()) i = name.size();
  }
}

int EngineToString(lua_State* L) {
  lua_pushliteral(L, "CLua");
  return 1;
}

// The search path entries below one folder, "/" separated.
std::string PathEntries(std::string folder) {
  // A folder that is not set adds no entries; "data" gives
  // ";data/lua/?.lua;data/lua/?/init.lua;data/?.lua;data/?/init.lua".
  if (folder.empty()) return {};
  if (folder.back() != '/') folder += '/';
  return ";" + folder + "lua/?.lua;" + folder + "lua/?/init.lua;" + folder + "?.lua;" + folder +
         "?/init.lua";
}

}  // namespace

CLua::CLua(CVelmora& engine)
    : m_engine(engine),
      m_tag_filter(LUA_NOREF),
      m_event_filter(LUA_NOREF),
      m_log_filter(LUA_NOREF),
      m_object(LUA_NOREF) {
  // The standard allocator and panic handler ("PANIC: unprotected error in
  // call to Lua API (...)" on standard error).
  m_state = luaL_newstate();
  // luaL_newstate returns null only when it cannot allocate.
  if (m_state == nullptr) throw std::bad_alloc();
  lua_State* L = m_state;
  luaL_openlibs(L);
  SetPackagePath();

  // The engine object: a userdata whose metatable gives the API methods.
  auto* box = static_cast<CLua**>(lua_newuserdata(L, sizeof(CLua*)));
  *box = this;
  m_object_pointer = box;
  // The metatable holds __index (the method table), __tostring and __metatable; the last makes
  // getmetatable return "CLua" and makes setmetatable on the object fail.
  lua_createtable(L, 0, 3);
  lua_createtable(L, 0, static_cast<int>(kLuaMethodCount));
  RegisterLuaMethods(*this, L);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, EngineToString);
  lua_setfield(L, -2, "__tostring");
  lua_pushliteral(L, "CLua");
  lua_setfield(L, -2, "__metatable");
  lua_setmetatable(L, -2);
  // luaL_ref pops the userdata and the registry keeps it alive, while m_object_pointer lets
  // IsEngineObject recognise it by address.
  m_object = luaL_ref(L, LUA_REGISTRYINDEX);

  lua_pushcfunction(L, OpenPluto);
  // This is an unprotected call, so an error while opening Pluto goes to the panic handler.
  lua_call(L, 0, 0);
}

CLua::~CLua() {
  // References are released before lua_close, while the state still exists.
  Unreference(m_tag_filter);
  Unreference(m_event_filter);
  Unreference(m_log_filter);
  Unreference(m_object);
  lua_close(m_state);
}

void CLua::SetPackagePath() {
  // Lua's own default for Windows with the program's folder for "!", and the
  // game folder after it.
  const CEngineSettings& settings = m_engine.GetSettings();
  const std::string path =
      "./?.lua" + PathEntries(settings.application_path) + PathEntries(settings.data_path);
  lua_getglobal(m_state, "package");
  lua_pushlstring(m_state, path.data(), path.size());
  lua_setfield(m_state, -2, "path");
  lua_pop(m_state, 1);
}

void CLua::Unreference(int& reference) {
  // LUA_REFNIL, which luaL_ref returns for nil, holds no registry slot and needs no release.
  if (reference != LUA_NOREF && reference != LUA_REFNIL) {
    luaL_unref(m_state, LUA_REGISTRYINDEX, reference);
  }
  reference = LUA_NOREF;
}

std::string CLua::Text(std::string_view utf8) const {
  return m_engine.IsUtf8() ? std::string(utf8) : Utf8ToShiftJis(utf8);
}

void CLua::PushEngineObject() { lua_rawgeti(m_state, LUA_REGISTRYINDEX, m_object); }

bool CLua::IsEngineObject(int index) {
  return lua_type(m_state, index) == LUA_TUSERDATA &&
         lua_touserdata(m_state, index) == m_object_pointer;
}

// Expects the error object on top and pops it either way; a non-string error is recorded by its
// type, for example "(error object is a table value)".
void CLua::TakeError() {
  size_t length = 0;
  const char* text = lua_tolstring(m_state, -1, &length);
  if (text != nullptr) {
    m_last_error.assign(text, length);
  } else {
    m_last_error = std::string("(error object is a ") + luaL_typename(m_state, -1) + " value)";
  }
  lua_pop(m_state, 1);
}

bool CLua::RunChunk(std::string_view source) {
  const int top = lua_gettop(m_state);
  // The source text doubles as the chunk name that Lua puts in its messages.
  const std::string name(source);
  bool failed = luaL_loadbuffer(m_state, source.data(), source.size(), name.c_str()) != 0 ||
                lua_pcall(m_state, 0, 0, 0) != 0;
  if (failed) TakeError();
  lua_settop(m_state, top);
  return failed;
}

bool CLua::CallFunction(std::string_view name, const CScriptBlock::Parameters* parameters) {
  lua_State* L = m_state;
  const int top = lua_gettop(L);
  const int32_t encoding = m_engine.GetEncoding();
  // Walk the dotted path from the global table as Lua's field access does
  // (__index included), inside a protected call: a metamethod that fails
  // gives its error text.
  CFunctionLookup lookup{name, encoding};
  lua_pushcfunction(L, LookUpFunction);
  lua_pushlightuserdata(L, &lookup);
  // Errors raised by __index metamethods during the lookup are caught here rather than reaching
  // the panic handler.
  if (lua_pcall(L, 1, 1, 0) != 0) {
    TakeError();
    lua_settop(L, top);
    return true;
  }
  const bool found = !lua_isnil(L, -1);
  // A callable table or userdata is refused too, since lua_isfunction accepts only functions.
  if (!found || !lua_isfunction(L, -1)) {
    m_last_error = Text(kFunctionNotFound);
    lua_settop(L, top);
    return true;
  }
  PushEngineObject();
  int nargs = 1;
  // The engine object always comes first; a parameters table follows only when there are
  // parameters.
  if (parameters != nullptr && !parameters->empty()) {
    PushParameters(L, *parameters);
    nargs = 2;
  }
  const bool failed = lua_pcall(L, nargs, 0, 0) != 0;
  if (failed) TakeError();
  lua_settop(L, top);
  return failed;
}

bool CLua::CallFilter(int nargs, int32_t& verdict) {
  if (lua_pcall(m_state, nargs, 1, 0) != 0) {
    TakeError();
    return true;
  }
  // A result that is not a number, nil included, gives verdict 0.
  verdict = lua_isnumber(m_state, -1) ? ToInt(lua_tonumber(m_state, -1)) : 0;
  lua_pop(m_state, 1);
  return false;
}

bool CLua::FilterTag(const CScriptBlock& block, int32_t& verdict) {
  verdict = 0;
  if (m_tag_filter == LUA_NOREF) return false;
  lua_State* L = m_state;
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_tag_filter);
  const std::string& name = block.GetName();
  lua_pushlstring(L, name.data(), name.size());
  // The tag filter is a table keyed by tag name and read raw, without __index; a tag with no
  // function entry is not filtered and not an error.
  lua_rawget(L, -2);
  bool failed = false;
  if (lua_isfunction(L, -1)) {
    PushEngineObject();
    PushParameters(L, block.GetParameters());
    failed = CallFilter(2, verdict);
  }
  lua_settop(L, top);
  return failed;
}

bool CLua::FilterEvent(std::string_view name, const CScriptBlock::Parameters& parameters,
                       int32_t& verdict) {
  verdict = 0;
  if (m_event_filter == LUA_NOREF) return false;
  lua_State* L = m_state;
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_event_filter);
  PushEngineObject();
  lua_pushlstring(L, name.data(), name.size());
  PushParameters(L, parameters);
  const bool failed = CallFilter(3, verdict);
  lua_settop(L, top);
  return failed;
}

bool CLua::FilterLog(std::string_view text, int32_t& verdict) {
  verdict = 0;
  // A line the filter logs itself is written as it is: filtering it would
  // call the filter inside itself without end.
  if (m_log_filter == LUA_NOREF || m_in_log_filter) return false;
  lua_State* L = m_state;
  const int top = lua_gettop(L);
  lua_rawgeti(L, LUA_REGISTRYINDEX, m_log_filter);
  PushEngineObject();
  lua_pushlstring(L, text.data(), text.size());
  // The flag is set around the call so that lines logged from inside the filter take the early
  // return above.
  m_in_log_filter = true;
  const bool failed = CallFilter(2, verdict);
  m_in_log_filter = false;
  lua_settop(L, top);
  // A failing log filter is dropped, so it is not called again for every later line.
  if (failed) Unreference(m_log_filter);
  return failed;
}

void CLua::SetTagFilter(int index) {
  Unreference(m_tag_filter);
  // The value at `index` is copied, so the caller's stack slot stays in place.
  lua_pushvalue(m_state, index);
  m_tag_filter = luaL_ref(m_state, LUA_REGISTRYINDEX);
}

void CLua::SetEventFilter(int index) {
  Unreference(m_event_filter);
  lua_pushvalue(m_state, index);
  m_event_filter = luaL_ref(m_state, LUA_REGISTRYINDEX);
}

void CLua::SetLogFilter(int index) {
  Unreference(m_log_filter);
  lua_pushvalue(m_state, index);
  m_log_filter = luaL_ref(m_state, LUA_REGISTRYINDEX);
}

void CLua::ReportArgumentError(int32_t level, std::string_view message) {
  WriteLog(level, message, false);
}

void CLua::WriteLog(int32_t level, std::string_view message, bool raw) {
  // Nothing is written when debug mode is off or the level is above the debug level; the line is
  // indented two spaces per call-stack entry.
  if (m_engine.GetDebugMode() == 0 || level > m_engine.GetDebugLevel()) return;
  std::string line(m_engine.GetCallStack().size() * 2, ' ');
  if (!raw) {
    lua_Debug ar{};
    if (lua_getstack(m_state, 1, &ar) != 0 && lua_getinfo(m_state, "Sl", &ar) != 0 &&
        ar.source != nullptr && ar.source[0] == '@') {
      line += ar.source + 1;
      line += '(';
      line += std::to_string(ar.currentline);
      line += "): ";
    } else {
      line += "Lua: ";
    }
  }
  line += message;
  m_engine.WriteLogLine(level, std::move(line));
}

}  // namespace velmora
