// The persistence module. Both directions are written in the C style on
// purpose: Lua raises errors with longjmp, so nothing here owns memory that a
// skipped destructor would leak. The output buffer is a Lua userdata and the
// bookkeeping lives in Lua tables on the stack.
//
// Format: "VPL" 0x01, then one value:
//   0 nil | 1 false | 2 true | 3 number (8 bytes, IEEE double, little end)
//   4 string (varint length, bytes)
//   5 table: pairs of values (key, value) up to a key byte 0, then the
//     metatable as a value (0 for none); tables are numbered from 1 in the
//     order they start
//   6 reference to an earlier table (varint number)
//   7 permanent: its key as a value of kind 1 to 4
// A varint is at most five bytes of seven bits each, low bits first.
#include "lua/pluto.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <lua.hpp>

namespace velmora {
namespace {

// The four bytes every persisted string starts with; Unpersist rejects any input that does not
// begin with them.
constexpr char kMagic[4] = {'V', 'P', 'L', 1};
// Bounds the recursion of both directions: a table nested deeper than this raises a Lua error
// instead of growing the C stack further.
constexpr int kMaxDepth = 200;
// Longer paths are cut short by AppendPath, which always keeps one byte free for the terminating
// zero.
constexpr size_t kPathSize = 256;

enum ETag : unsigned char {
  kTagNil = 0,
  kTagFalse = 1,
  kTagTrue = 2,
  kTagNumber = 3,
  kTagString = 4,
  kTagTable = 5,
  kTagReference = 6,
  kTagPermanent = 7,
};

// --- persist ----------------------------------------------------------------

struct CPersistState {
  lua_State* L;
  int permanents;
  int seen;    // table -> its number
  int buffer;  // stack index of the buffer userdata
  unsigned char* data;
  size_t size;
  size_t capacity;
  // The last number handed out: the first table written gets 1, the same numbering ReadTable
  // counts with.
  lua_Integer next_table;
  int depth;
  char path[kPathSize];
  size_t path_length;
};

// Doubles the capacity until the free part holds count, e.g. capacity 256 with 250 used and count
// 20 grows to 512, then copies the written bytes into a new userdata.
void Reserve(CPersistState& s, size_t count) {
  if (s.capacity - s.size >= count) return;
  size_t capacity = s.capacity * 2;
  while (capacity - s.size < count) capacity *= 2;
  auto* grown = static_cast<unsigned char*>(lua_newuserdata(s.L, capacity));
  std::memcpy(grown, s.data, s.size);
  // The new userdata takes the old one's stack slot, so the stack height stays the same and the
  // old buffer is left to the collector.
  lua_replace(s.L, s.buffer);
  s.data = grown;
  s.capacity = capacity;
}

void PutBytes(CPersistState& s, const void* bytes, size_t count) {
  Reserve(s, count);
  std::memcpy(s.data + s.size, bytes, count);
  s.size += count;
}

void PutByte(CPersistState& s, unsigned char byte) { PutBytes(s, &byte, 1); }

// Seven bits per byte, low bits first, with the high bit set while more follow: 300 becomes 0xAC
// 0x02. Ten bytes hold any 64-bit value.
void PutVarint(CPersistState& s, uint64_t value) {
  unsigned char bytes[10];
  size_t n = 0;
  do {
    unsigned char byte = value & 0x7F;
    value >>= 7;
    if (value != 0) byte |= 0x80;
    bytes[n++] = byte;
  } while (value != 0);
  PutBytes(s, bytes, n);
}

// Writes the double's bit pattern least significant byte first whatever the host's byte order, so
// 1.0 becomes 00 00 00 00 00 00 F0 3F.
void PutNumber(CPersistState& s, lua_Number number) {
  uint64_t bits = 0;
  std::memcpy(&bits, &number, sizeof bits);
  unsigned char bytes[8];
  for (unsigned char& byte : bytes) {
    byte = static_cast<unsigned char>(bits & 0xFF);
    bits >>= 8;
  }
  PutBytes(s, bytes, sizeof bytes);
}

void AppendPath(CPersistState& s, const char* text, size_t length) {
  const size_t room = kPathSize - 1 - s.path_length;
  if (length > room) length = room;
  std::memcpy(s.path + s.path_length, text, length);
  s.path_length += length;
  s.path[s.path_length] = '\0';
}

// Only 1 to 40 letters, digits and underscores not starting with a digit count, so such keys print
// as .name and all others in brackets.
bool IsIdentifier(const char* text, size_t length) {
  if (length == 0 || length > 40 || (text[0] >= '0' && text[0] <= '9')) return false;
  for (size_t i = 0; i < length; ++i) {
    const char c = text[i];
    if (!(c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) {
      return false;
    }
  }
  return true;
}

// Appends how the key at `index` leads to its value: ".name", "[3]", ...
void AppendKey(CPersistState& s, int index) {
  char text[64];
  const int type = lua_type(s.L, index);
  if (type == LUA_TSTRING) {
    size_t length = 0;
    const char* key = lua_tolstring(s.L, index, &length);
    if (IsIdentifier(key, length)) {
      AppendPath(s, ".", 1);
      AppendPath(s, key, length);
      return;
    }
    // Other strings show at most 40 bytes in quotes, which with the brackets fits the 64-byte
    // buffer.
    std::snprintf(text, sizeof text, "[\"%.40s\"]", key);
  } else if (type == LUA_TNUMBER) {
    std::snprintf(text, sizeof text, "[%.14g]", lua_tonumber(s.L, index));
  } else if (type == LUA_TBOOLEAN) {
    std::snprintf(text, sizeof text, "[%s]", lua_toboolean(s.L, index) ? "true" : "false");
  } else {
    std::snprintf(text, sizeof text, "[<%s>]", luaL_typename(s.L, index));
  }
  AppendPath(s, text, std::strlen(text));
}

void WritePrimitive(CPersistState& s, int index) {
  switch (lua_type(s.L, index)) {
    case LUA_TBOOLEAN:
      PutByte(s, lua_toboolean(s.L, index) ? kTagTrue : kTagFalse);
      break;
    case LUA_TNUMBER:
      PutByte(s, kTagNumber);
      PutNumber(s, lua_tonumber(s.L, index));
      break;
    case LUA_TSTRING: {
      size_t length = 0;
      const char* text = lua_tolstring(s.L, index, &length);
      PutByte(s, kTagString);
      PutVarint(s, length);
      PutBytes(s, text, length);
      break;
    }
    default:
      PutByte(s, kTagNil);
      break;
  }
}

void WriteValue(CPersistState& s, int index);

// A table already in seen, shared or part of a cycle, becomes a reference. Otherwise it is
// numbered before its entries are written, so t = {} with t.self = t writes 05, the string self,
// 06 01, then 00 ending the pairs and 00 for no metatable.
void WriteTable(CPersistState& s, int index) {
  lua_State* L = s.L;
  lua_pushvalue(L, index);
  lua_rawget(L, s.seen);
  if (lua_isnumber(L, -1)) {
    PutByte(s, kTagReference);
    PutVarint(s, static_cast<uint64_t>(lua_tointeger(L, -1)));
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  // The depth check comes after the reference check, so references never count toward kMaxDepth.
  if (++s.depth > kMaxDepth) luaL_error(L, "pluto.persist: tables nested too deeply at %s", s.path);
  if (!lua_checkstack(L, 8)) luaL_error(L, "pluto.persist: out of stack at %s", s.path);
  lua_pushvalue(L, index);
  lua_pushinteger(L, ++s.next_table);
  lua_rawset(L, s.seen);
  PutByte(s, kTagTable);

  const size_t saved = s.path_length;
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    const int key = lua_gettop(L) - 1;
    const int value = key + 1;
    // A key's own contents have no name to show, so the path marks it as {key}.
    AppendPath(s, "{key}", 5);
    WriteValue(s, key);
    // Restoring the path after each write keeps one entry's path out of its siblings' error
    // messages.
    s.path_length = saved;
    s.path[saved] = '\0';
    AppendKey(s, key);
    WriteValue(s, value);
    s.path_length = saved;
    s.path[saved] = '\0';
    // Only the value is popped: lua_next needs the key to find the following entry.
    lua_pop(L, 1);
  }
  // A Lua table never holds a nil key, so a nil byte where a key would start can only mean the end
  // of the pairs.
  PutByte(s, kTagNil);
  // lua_getmetatable ignores __metatable, so the real metatable is written, as a full value that
  // may itself be a reference or a permanent.
  if (lua_getmetatable(L, index) != 0) {
    AppendPath(s, "{metatable}", 11);
    WriteValue(s, lua_gettop(L));
    s.path_length = saved;
    s.path[saved] = '\0';
    lua_pop(L, 1);
  } else {
    PutByte(s, kTagNil);
  }
  --s.depth;
}

// The permanents lookup comes before the type switch, so any value listed there, table or string
// alike, is written by its key instead of its contents.
void WriteValue(CPersistState& s, int index) {
  lua_State* L = s.L;
  const int type = lua_type(L, index);
  if (type == LUA_TNIL) {
    PutByte(s, kTagNil);
    return;
  }
  lua_pushvalue(L, index);
  lua_rawget(L, s.permanents);
  if (!lua_isnil(L, -1)) {
    const int key_type = lua_type(L, -1);
    // The key must be something the reader can rebuild from bytes to look the value up again.
    if (key_type != LUA_TSTRING && key_type != LUA_TNUMBER && key_type != LUA_TBOOLEAN) {
      luaL_error(L,
                 "pluto.persist: the permanent key of the %s at %s is a %s; use a string, number "
                 "or boolean",
                 luaL_typename(L, index), s.path, luaL_typename(L, -1));
    }
    PutByte(s, kTagPermanent);
    WritePrimitive(s, lua_gettop(L));
    lua_pop(L, 1);
    return;
  }
  lua_pop(L, 1);
  switch (type) {
    case LUA_TBOOLEAN:
    case LUA_TNUMBER:
    case LUA_TSTRING:
      WritePrimitive(s, index);
      return;
    case LUA_TTABLE:
      WriteTable(s, index);
      return;
    default:
      // Functions, userdata and threads that are not permanents stop the whole persist, naming the
      // path of the value.
      luaL_error(L, "pluto.persist: cannot persist a %s at %s (not in the permanents table)",
                 luaL_typename(L, index), s.path);
  }
}

// Fixes the stack as 1 permanents, 2 value, 3 seen, 4 buffer; lua_settop(L, 2) drops extra
// arguments so these indexes hold. The answer is a Lua string copied from the buffer.
int Persist(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checkany(L, 2);
  lua_settop(L, 2);
  CPersistState s{};
  s.L = L;
  s.permanents = 1;
  lua_newtable(L);
  s.seen = 3;
  s.capacity = 256;
  s.data = static_cast<unsigned char*>(lua_newuserdata(L, s.capacity));
  s.buffer = 4;
  AppendPath(s, "root", 4);
  PutBytes(s, kMagic, sizeof kMagic);
  WriteValue(s, 2);
  lua_pushlstring(L, reinterpret_cast<const char*>(s.data), s.size);
  return 1;
}

// --- unpersist --------------------------------------------------------------

struct CUnpersistState {
  lua_State* L;
  const unsigned char* data;
  size_t size;
  size_t position;
  int permanents;
  int tables;  // number -> table
  lua_Integer table_count;
  int depth;
};

[[noreturn]] void Damaged(CUnpersistState& s, const char* what) {
  luaL_error(s.L, "pluto.unpersist: damaged data (%s at byte %d)", what,
             static_cast<int>(s.position));
  std::abort();  // luaL_error does not return
}

unsigned char GetByte(CUnpersistState& s) {
  if (s.position >= s.size) Damaged(s, "unexpected end");
  return s.data[s.position++];
}

// Reads at most five bytes (shifts 0 to 28) and rejects values above 32 bits; a fifth byte with
// its high bit set is too long.
uint64_t GetVarint(CUnpersistState& s) {
  uint64_t value = 0;
  for (int shift = 0; shift < 35; shift += 7) {
    const unsigned char byte = GetByte(s);
    value |= static_cast<uint64_t>(byte & 0x7F) << shift;
    if ((byte & 0x80) == 0) {
      if (value > 0xFFFFFFFFu) Damaged(s, "number too large");
      return value;
    }
  }
  Damaged(s, "number too long");
}

void ReadValue(CUnpersistState& s);

void ReadPrimitive(CUnpersistState& s, unsigned char tag) {
  lua_State* L = s.L;
  switch (tag) {
    case kTagNil:
      lua_pushnil(L);
      return;
    case kTagFalse:
    case kTagTrue:
      lua_pushboolean(L, tag == kTagTrue);
      return;
    case kTagNumber: {
      // Assembles the bytes from the last to the first, the inverse of PutNumber's order.
      if (s.size - s.position < 8) Damaged(s, "number cut short");
      uint64_t bits = 0;
      for (int i = 7; i >= 0; --i) bits = (bits << 8) | s.data[s.position + static_cast<size_t>(i)];
      s.position += 8;
      lua_Number number = 0;
      std::memcpy(&number, &bits, sizeof number);
      lua_pushnumber(L, number);
      return;
    }
    case kTagString: {
      const uint64_t length = GetVarint(s);
      // The length is compared with the bytes left before anything is copied, so a claimed length
      // cannot reach past the input.
      if (length > s.size - s.position) Damaged(s, "string longer than the data");
      lua_pushlstring(L, reinterpret_cast<const char*>(s.data + s.position),
                      static_cast<size_t>(length));
      s.position += static_cast<size_t>(length);
      return;
    }
    default:
      // Kind bytes 8 and above end here.
      Damaged(s, "unknown value kind");
  }
}

// Registers the new table under its number before reading its entries, so a reference inside it,
// even to itself, resolves.
void ReadTable(CUnpersistState& s) {
  lua_State* L = s.L;
  if (++s.depth > kMaxDepth) Damaged(s, "tables nested too deeply");
  if (!lua_checkstack(L, 8)) Damaged(s, "out of stack");
  lua_newtable(L);
  const int table = lua_gettop(L);
  lua_pushvalue(L, table);
  lua_rawseti(L, s.tables, static_cast<int>(++s.table_count));
  for (;;) {
    if (s.position >= s.size) Damaged(s, "unexpected end");
    if (s.data[s.position] == kTagNil) {
      ++s.position;
      break;
    }
    ReadValue(s);
    // lua_rawset raises its own error on a nil or NaN key, so both are reported as damaged data
    // first.
    if (lua_isnil(L, -1)) Damaged(s, "nil table key");
    if (lua_type(L, -1) == LUA_TNUMBER && std::isnan(lua_tonumber(L, -1))) {
      Damaged(s, "NaN table key");
    }
    ReadValue(s);
    lua_rawset(L, table);
  }
  // The metatable slot may hold a new table, a reference, a permanent table or nil; anything else
  // is damaged.
  ReadValue(s);
  if (lua_istable(L, -1)) {
    lua_setmetatable(L, table);
  } else if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
  } else {
    Damaged(s, "metatable is not a table");
  }
  --s.depth;
}

void ReadValue(CUnpersistState& s) {
  lua_State* L = s.L;
  const unsigned char tag = GetByte(s);
  switch (tag) {
    case kTagTable:
      ReadTable(s);
      return;
    case kTagReference: {
      const uint64_t number = GetVarint(s);
      // Only tables already started are valid: with two tables read, reference 0 or 3 is damaged.
      if (number < 1 || number > static_cast<uint64_t>(s.table_count)) {
        Damaged(s, "reference to an unknown table");
      }
      lua_rawgeti(L, s.tables, static_cast<int>(number));
      return;
    }
    case kTagPermanent: {
      const unsigned char key_tag = GetByte(s);
      // Only kinds 1 to 4 (false, true, number, string) are keys, the same kinds WriteValue
      // accepts.
      if (key_tag < kTagFalse || key_tag > kTagString) Damaged(s, "bad permanent key");
      ReadPrimitive(s, key_tag);
      lua_pushvalue(L, -1);
      lua_rawget(L, s.permanents);
      if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        const char* key = lua_tostring(L, -1);
        luaL_error(L, "pluto.unpersist: permanent %s is not in the permanents table",
                   key != nullptr ? key : luaL_typename(L, -1));
      }
      // Drops the key, leaving only the value the permanents table maps it to.
      lua_remove(L, -2);
      return;
    }
    default:
      ReadPrimitive(s, tag);
      return;
  }
}

// Stack: 1 permanents, 2 input string, 3 table list. The string stays at index 2 for the whole
// read, so data keeps pointing at live bytes.
int Unpersist(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  size_t size = 0;
  const char* data = luaL_checklstring(L, 2, &size);
  lua_settop(L, 2);
  CUnpersistState s{};
  s.L = L;
  s.data = reinterpret_cast<const unsigned char*>(data);
  s.size = size;
  s.permanents = 1;
  lua_newtable(L);
  s.tables = 3;
  if (size < sizeof kMagic || std::memcmp(data, kMagic, sizeof kMagic) != 0) {
    Damaged(s, "not persisted data");
  }
  s.position = sizeof kMagic;
  ReadValue(s);
  // The input must hold exactly one value; trailing bytes are rejected.
  if (s.position != s.size) Damaged(s, "data after the value");
  return 1;
}

const luaL_Reg kFunctions[] = {
    {"persist", Persist},
    {"unpersist", Unpersist},
    {nullptr, nullptr},
};

}  // namespace

// luaL_register leaves the pluto table on the stack, which the 1 returns.
int OpenPluto(lua_State* L) {
  luaL_register(L, "pluto", kFunctions);
  return 1;
}

}  // namespace velmora
