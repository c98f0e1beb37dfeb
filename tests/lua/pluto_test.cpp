// The persistence module on a bare Lua state.
#include "lua/pluto.h"

#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>

namespace velmora {
namespace {

// Each test gets a fresh state with the standard libraries and the pluto module. TearDown closes
// the state, so no global outlives a test.
class PlutoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    // OpenPluto is called through Lua with no arguments and no results, which makes the pluto
    // table the chunks use reachable as a global.
    lua_pushcfunction(L, OpenPluto);
    lua_call(L, 0, 0);
  }
  void TearDown() override { lua_close(L); }

  // Runs the chunk; answers "" on success or the Lua error text.
  std::string Run(const std::string& source) {
    // On failure luaL_dostring leaves the error message on top; it is copied out and popped so the
    // stack stays balanced across calls.
    if (luaL_dostring(L, source.c_str()) == 0) return "";
    std::string error = lua_tostring(L, -1);
    lua_pop(L, 1);
    return error;
  }
  std::string Global(const char* name) {
    lua_getglobal(L, name);
    // Booleans are tested first because lua_isstring is false for them. Numbers pass lua_isstring
    // and come back as text; anything else gives its type name, such as "nil".
    std::string value = lua_isboolean(L, -1)  ? (lua_toboolean(L, -1) ? "true" : "false")
                        : lua_isstring(L, -1) ? lua_tostring(L, -1)
                                              : luaL_typename(L, -1);
    lua_pop(L, 1);
    return value;
  }

  lua_State* L = nullptr;
};

TEST_F(PlutoTest, RoundTripsCyclesSharedTablesMetatablesAndPermanents) {
  // persist's first table maps values to permanent keys and unpersist's maps those keys back,
  // pairing print with 'print' and index with 1. The checks require the cycle and the shared table
  // to survive as new tables. The metatable must be a copy whose __index is the permanent
  // function.
  ASSERT_EQ(Run(R"(
    local index = function(t, k) return 'default ' .. k end
    local meta = {__index = index}
    local shared = {n = 1}
    local root = {name = 'root', [1] = 1.5, [true] = false, a = shared, b = shared,
                  f = print, nested = {deep = {deeper = 'x'}}}
    root.self = root
    root[shared] = 'table key'
    setmetatable(root, meta)
    local s = pluto.persist({[print] = 'print', [index] = 1}, root)
    local r = pluto.unpersist({print = print, [1] = index}, s)
    ok = r.self == r and r.a == r.b and r.a ~= shared and r.a.n == 1 and r.f == print
         and r[1] == 1.5 and r[true] == false and r.nested.deep.deeper == 'x'
         and r[r.a] == 'table key' and r.missing == 'default missing'
         and getmetatable(r) ~= meta and getmetatable(r).__index == index
  )"),
            "");
  EXPECT_EQ(Global("ok"), "true");
}

TEST_F(PlutoTest, RoundTripsPlainValues) {
  for (const char* value : {"nil", "true", "false", "0", "-2.25", "1e300", "1/0", "''", "'a\\0b'",
                            "string.rep('x', 100000)"}) {
    SCOPED_TRACE(value);
    // Each value goes through persist and unpersist with no permanents and must compare equal. The
    // values cover an embedded zero byte, infinity, the largest exponents and a 100000-character
    // string.
    ASSERT_EQ(Run(std::string("v = ") + value +
                  " r = pluto.unpersist({}, pluto.persist({}, v)) same = (r == v)"),
              "");
    EXPECT_EQ(Global("same"), "true");
  }
}

TEST_F(PlutoTest, UnpersistableValuesNameTheirTypeAndPlace) {
  struct Case {
    const char* value;
    const char* message;
  } cases[] = {
      {"{a = {b = print}}", "cannot persist a function at root.a.b"},
      {"{[print] = 1}", "cannot persist a function at root{key}"},
      {"{list = {1, 2, coroutine.create(function() end)}}",
       "cannot persist a thread at root.list[3]"},
      {"{io.stdout}", "cannot persist a userdata at root[1]"},
      {"setmetatable({}, {__index = print})",
       "cannot persist a function at root{metatable}.__index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string error = Run(std::string("pluto.persist({}, ") + c.value + ")");
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // Here the permanents table maps print to a table instead of a key, and persisting print with it
  // must raise an error that mentions the permanent key.
  EXPECT_NE(Run("pluto.persist({[print] = {}}, print)").find("permanent key"), std::string::npos);
}

TEST_F(PlutoTest, DeepNestingIsAnErrorNotACrash) {
  // 10000 nested tables hit a depth limit while persisting, and the same depth hits it while
  // reading. Both come back as Lua errors.
  EXPECT_NE(Run("local t = {} for i = 1, 10000 do t = {t} end pluto.persist({}, t)")
                .find("nested too deeply"),
            std::string::npos);
  // The same depth written by hand: "VPL\1", 10000 table starts.
  const std::string data = "VPL\x01" + std::string(10000, '\x05');
  lua_getglobal(L, "pluto");
  lua_getfield(L, -1, "unpersist");
  lua_newtable(L);
  lua_pushlstring(L, data.data(), data.size());
  // lua_pcall turns the raised error into a nonzero result with the message on top, instead of
  // unwinding the test.
  ASSERT_NE(lua_pcall(L, 2, 1, 0), 0);
  EXPECT_NE(std::string(lua_tostring(L, -1)).find("nested too deeply"), std::string::npos);
}

TEST_F(PlutoTest, DamagedDataRaisesLuaErrors) {
  struct Case {
    std::string data;
    const char* message;
  } cases[] = {
      {"", "not persisted data"},
      {"XYZ\x01\x00", "not persisted data"},
      {std::string("VPL\x01", 4), "unexpected end"},
      {std::string("VPL\x01\x09", 5), "unknown value kind"},
      {std::string("VPL\x01\x03\x00\x00", 7), "number cut short"},
      {std::string("VPL\x01\x04\x7F"
                   "ab",
                   8),
       "string longer than the data"},
      {std::string("VPL\x01\x04\xFF\xFF\xFF\xFF\xFF\x01", 11), "number too long"},
      {std::string("VPL\x01\x05\x06\x02", 7), "reference to an unknown table"},
      {std::string("VPL\x01\x06\x00", 6), "reference to an unknown table"},
      {std::string("VPL\x01\x05\x00\x01", 7), "metatable is not a table"},
      {std::string("VPL\x01\x05\x00\x00\x00", 8), "data after the value"},
      {std::string("VPL\x01\x07\x05", 6), "bad permanent key"},
      {std::string("VPL\x01\x07\x04\x01q", 8), "permanent q is not in the permanents table"},
      {std::string("VPL\x01\x05\x03\x00\x00\x00\x00\x00\x00\xF8\x7F\x01\x00\x00", 17),
       "NaN table key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    lua_getglobal(L, "pluto");
    lua_getfield(L, -1, "unpersist");
    lua_newtable(L);
    lua_pushlstring(L, c.data.data(), c.data.size());
    // Every damaged input must make unpersist fail with a message containing the expected text;
    // nothing is checked about a partial result.
    ASSERT_NE(lua_pcall(L, 2, 1, 0), 0);
    const std::string error = lua_tostring(L, -1);
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
    // Clearing the stack drops the pluto table and the error left by this case, so the next case
    // starts from an empty stack.
    lua_settop(L, 0);
  }
}

}  // namespace
}  // namespace velmora
