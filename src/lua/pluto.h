#pragma once
// The persistence module "pluto" for game scripts:
//   pluto.persist(permanents, value) -> string
//   pluto.unpersist(permanents, string) -> value
// It writes nil, booleans, numbers, strings and tables (shared references,
// cycles and metatables kept). Any value found as a key of the permanents
// table is written as the table's value for it and read back through the
// unpersist permanents table (which maps those values back). Functions,
// userdata and threads that are not permanents raise a Lua error naming the
// type and where the value was found: the module never writes or loads
// bytecode, since Lua 5.1's bytecode loader trusts its input.
//
// Unpersist checks every tag, length and reference against the input and
// raises a Lua error on damaged or hostile data.

struct lua_State;

namespace velmora {

// Registers the module as the global and package.loaded entry "pluto"
// (a lua_CFunction: call it through the Lua API).
int OpenPluto(lua_State* L);

}  // namespace velmora
