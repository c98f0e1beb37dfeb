// Engine-object methods for tags, the execution state, hooks, filters and
// diagnostics.
#include <array>
#include <utility>
#include <vector>

#include "engine/velmora.h"
#include "lua/lua_api.h"
#include "services/debug_service.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

// UTF-8 text handed to CLuaCall::Fail, which converts it to the script encoding with Text before
// logging it.
constexpr const char* kBlockNotFound =
    "getScriptBlockの引数が不正です。指定されたブロックは見つかりません";
// Logged by LuaDebugSkip when neither index, line nor label leads to a block position of zero or
// more.
constexpr const char* kSkipTargetNotFound =
    "debugSkipのターゲットを見つけられませんでした。lineパラメータまたはlabelパラメータを確認して"
    "ください";

// A table in the form PushBlockTable writes: {[0] = name, line, parameter}.
bool ReadBlockTable(lua_State* L, int index, CScriptBlock& block) {
  // A non-table fails without touching the stack, and a missing or non-string name at key 0 also
  // fails. Otherwise the stack ends balanced: line defaults to -1 when it is not a number, and a
  // missing parameter table gives no parameters.
  if (lua_type(L, index) != LUA_TTABLE) return false;
  lua_rawgeti(L, index, 0);
  if (lua_type(L, -1) != LUA_TSTRING) {
    lua_pop(L, 1);
    return false;
  }
  size_t length = 0;
  const char* name = lua_tolstring(L, -1, &length);
  // Assigning a fresh block discards anything the caller's block already held.
  block = CScriptBlock(std::string(name, length));
  lua_pop(L, 1);
  RawField(L, index, "line");
  // ToInt floors and clamps, so a stored line of 12.7 reads back as 12, and NaN reads back as 0.
  block.SetLine(lua_type(L, -1) == LUA_TNUMBER ? ToInt(lua_tonumber(L, -1)) : -1);
  lua_pop(L, 1);
  RawField(L, index, "parameter");
  if (lua_type(L, -1) == LUA_TTABLE) {
    // The absolute index is needed because lua_next pushes the key and value above the table.
    const int parameters = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, parameters) != 0) {
      // Only pairs where both key and value are strings are kept, unlike BuildBlock, which also
      // turns number values into text. Testing the type before lua_tolstring keeps a number key
      // from being converted in place during lua_next.
      if (lua_type(L, -2) == LUA_TSTRING && lua_type(L, -1) == LUA_TSTRING) {
        size_t key_length = 0;
        size_t value_length = 0;
        const char* key = lua_tolstring(L, -2, &key_length);
        const char* value = lua_tolstring(L, -1, &value_length);
        block.SetString(std::string_view(key, key_length), std::string(value, value_length));
      }
      lua_pop(L, 1);
    }
  }
  // Pops the parameter value, which was pushed whether or not it turned out to be a table.
  lua_pop(L, 1);
  return true;
}

// One position record as {file, index, reservedCommands}; the queued tags
// are numbered from `first`.
void PushStackEntry(lua_State* L, const CCaret& caret, int first) {
  // Leaves exactly one new table on the stack for the caller to store.
  const std::string& file = caret.file;
  lua_createtable(L, 0, 3);
  lua_pushlstring(L, file.data(), file.size());
  lua_setfield(L, -2, "file");
  lua_pushinteger(L, caret.index);
  lua_setfield(L, -2, "index");
  lua_newtable(L);
  // LuaGetScriptStack passes 1 for saved positions and 0 for the current one. Null blocks are
  // skipped without using a number, so the list stays without holes.
  int n = first;
  for (const ScriptBlockPtr& block : caret.reserved) {
    if (!block) continue;
    PushBlockTable(L, *block);
    lua_rawseti(L, -2, n++);
  }
  lua_setfield(L, -2, "reservedCommands");
}

// The queued tags of a stack entry's "reservedCommands", numbered from 0 or
// from 1.
std::deque<ScriptBlockPtr> ReadReservedCommands(lua_State* L, int entry) {
  // Accepts lists numbered from 0 or from 1. If k = 0 is unreadable, reading goes on at 1; after
  // that, the first unreadable entry ends the list. For example, {[1]=a, [2]=b} yields a and b and
  // stops at 3, while {[0]=a, [2]=b} yields only a. The reservedCommands value is popped whether
  // or not it was a table.
  std::deque<ScriptBlockPtr> reserved;
  RawField(L, entry, "reservedCommands");
  if (lua_type(L, -1) == LUA_TTABLE) {
    const int list = lua_gettop(L);
    for (int k = 0;; ++k) {
      lua_rawgeti(L, list, k);
      CScriptBlock block;
      const bool read = ReadBlockTable(L, lua_gettop(L), block);
      lua_pop(L, 1);
      if (!read) {
        if (k == 0) continue;  // a list numbered from 1
        break;
      }
      reserved.push_back(std::make_shared<CScriptBlock>(std::move(block)));
    }
  }
  lua_pop(L, 1);
  return reserved;
}

}  // namespace

// Argument 1 is the engine object that Trampoline has already checked, so the tag is at index 2.
// The block runs at once through Execute, while enqueueTag only queues it.
int LuaTag(CLuaCall& call) {
  CScriptBlock block;
  if (!BuildBlock(call.Lua(), 2, block)) return call.Fail();
  call.Engine().Execute(block, false);
  return 0;
}

int LuaEnqueueTag(CLuaCall& call) {
  CScriptBlock block;
  if (!BuildBlock(call.Lua(), 2, block)) return call.Fail();
  call.Engine().EnqueueTag(std::make_shared<CScriptBlock>(std::move(block)));
  return 0;
}

// The expression text is evaluated by the engine's variables, and the result comes back to Lua as
// a string.
int LuaVar(CLuaCall& call) {
  std::string expression;
  if (!call.String(2, expression)) return call.Fail();
  return call.Return(call.Engine().GetVariables().EvaluateToText(expression));
}

// Reports the wait reason as a number; setScriptStatus writes the same value.
int LuaGetScriptStatus(CLuaCall& call) {
  return call.Return(static_cast<double>(call.Engine().GetWaitReason()));
}

int LuaSetScriptStatus(CLuaCall& call) {
  double reason = 0;
  if (!call.Number(2, reason)) return call.Fail();
  // ToInt floors the number, so 2.9 is written as 2.
  call.Engine().WriteWaitReason(ToInt(reason));
  return 0;
}

// A field appears only when its condition is set: time only when nonzero, the two tween flags as
// 1, and sound and video as their channel or id strings. Nothing set gives an empty table.
int LuaGetScriptWaitReason(CLuaCall& call) {
  lua_State* L = call.State();
  const CVelmora::CWaitConditions& wait = call.Engine().GetWaitConditions();
  lua_newtable(L);
  if (wait.time_limit != 0) {
    lua_pushnumber(L, wait.time_limit);
    lua_setfield(L, -2, "time");
  }
  if (wait.text_tween) {
    lua_pushinteger(L, 1);
    lua_setfield(L, -2, "textTween");
  }
  if (wait.clear_tween) {
    lua_pushinteger(L, 1);
    lua_setfield(L, -2, "textClearTween");
  }
  if (wait.sound) {
    lua_pushlstring(L, wait.sound_channel.data(), wait.sound_channel.size());
    lua_setfield(L, -2, "sound");
  }
  if (wait.video) {
    lua_pushlstring(L, wait.video_id.data(), wait.video_id.size());
    lua_setfield(L, -2, "video");
  }
  return 1;
}

// Saved positions fill entries 1..n from the front of the call stack, and the current position
// comes last at n+1. For example, two saved positions give entries 1 and 2, with the current one
// at 3. Saved entries number their queued tags from 1 and the current entry numbers them from 0.
int LuaGetScriptStack(CLuaCall& call) {
  lua_State* L = call.State();
  CVelmora& engine = call.Engine();
  const std::deque<CCaret>& saved = engine.GetCallStack();
  lua_createtable(L, static_cast<int>(saved.size()) + 1, 0);
  int n = 1;
  for (const CCaret& caret : saved) {
    PushStackEntry(L, caret, 1);
    lua_rawseti(L, -2, n++);
  }
  PushStackEntry(L, engine.GetCaret(), 0);
  lua_rawseti(L, -2, n);
  return 1;
}

// Entries are read up to the first nil. Each must be a table with a string file and a number
// index, otherwise the call fails before any engine state changes. An empty list also fails. Only
// after all entries are read are the scripts loaded and the stack replaced, with the last entry
// becoming the current position.
int LuaSetScriptStack(CLuaCall& call) {
  lua_State* L = call.State();
  if (lua_type(L, 2) != LUA_TTABLE) return call.Fail();
  std::vector<CCaret> entries;
  for (int i = 1;; ++i) {
    lua_rawgeti(L, 2, i);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      break;
    }
    const int entry = lua_gettop(L);
    CCaret caret;
    double index = 0;
    if (lua_type(L, entry) != LUA_TTABLE ||
        call.StringField(entry, "file", caret.file) != CLuaCall::EField::kPresent ||
        call.NumberField(entry, "index", index) != CLuaCall::EField::kPresent) {
      return call.Fail();
    }
    caret.index = ToInt(index);
    caret.reserved = ReadReservedCommands(L, entry);
    entries.push_back(std::move(caret));
    // Drops the entry and anything the field reads left behind, so that the next lua_rawgeti
    // starts from the same top.
    lua_settop(L, entry - 1);
  }
  if (entries.empty()) return call.Fail();

  CVelmora& engine = call.Engine();
  // Each named script file is loaded before the positions that point into it are installed.
  for (CCaret& caret : entries) engine.LoadScript(caret.file);
  // Every saved position owns one local-variable frame: keep their number in
  // step with the new depth.
  std::deque<CCaret>& stack = engine.GetCallStack();
  // Depth is the number of saved positions. For example, 3 entries give depth 2: a stack of 4 pops
  // two frames, and an empty stack pushes two.
  const size_t depth = entries.size() - 1;
  CVelmoraVariables& variables = engine.GetVariables();
  for (size_t n = stack.size(); n < depth; ++n) variables.PushFrame();
  for (size_t n = stack.size(); n > depth; --n) variables.PopFrame();
  // The saved positions resume running; the current one keeps its wait.
  stack.assign(std::make_move_iterator(entries.begin()),
               std::make_move_iterator(entries.end() - 1));
  CCaret& current = engine.GetCaret();
  current.file = std::move(entries.back().file);
  current.index = entries.back().index;
  current.reserved = std::move(entries.back().reserved);
  current.block.reset();
  return 0;
}

// Expects {file, index}; an argument of another shape fails with the generic message and returns
// nil. An unknown file, an index out of range or an empty slot logs kBlockNotFound instead. In
// that case the nil that Fail pushed is replaced by an empty table, so Lua gets {} and not nil.
int LuaGetScriptBlock(CLuaCall& call) {
  lua_State* L = call.State();
  std::string file;
  double index = 0;
  if (lua_type(L, 2) != LUA_TTABLE ||
      call.StringField(2, "file", file) != CLuaCall::EField::kPresent ||
      call.NumberField(2, "index", index) != CLuaCall::EField::kPresent) {
    return call.Fail();
  }
  const CParsedScript* script = call.Engine().GetScripts().Find(file);
  const int32_t position = ToInt(index);
  if (script == nullptr || position < 0 || static_cast<size_t>(position) >= script->blocks.size() ||
      !script->blocks[static_cast<size_t>(position)]) {
    call.Fail(kBlockNotFound);
    lua_pop(L, 1);
    lua_newtable(L);
    return 1;
  }
  PushBlockTable(L, *script->blocks[static_cast<size_t>(position)]);
  return 1;
}

// Unknown keys are ignored, and onClickWait and onClickWaitIn both set the same hook. If a table
// holds both, the one lua_next visits later wins. All names are collected first and assigned only
// after the whole table has passed, so a non-string value leaves every hook unchanged.
int LuaSetEventHandler(CLuaCall& call) {
  static constexpr std::pair<const char*, CVelmora::EHook> kHooks[] = {
      {"onEnterFrame", CVelmora::kHookEnterFrame},
      {"onClickWait", CVelmora::kHookClickWaitIn},
      {"onClickWaitIn", CVelmora::kHookClickWaitIn},
      {"onClickWaitOut", CVelmora::kHookClickWaitOut},
      {"onSave", CVelmora::kHookSave},
      {"onLoad", CVelmora::kHookLoad},
      {"onInputEvent", CVelmora::kHookInputEvent},
      {"onDebugSkipOut", CVelmora::kHookDebugSkipOut},
  };
  lua_State* L = call.State();
  if (lua_type(L, 2) != LUA_TTABLE) return call.Fail();
  std::vector<std::pair<CVelmora::EHook, std::string>> names;
  lua_pushnil(L);
  while (lua_next(L, 2) != 0) {
    if (lua_type(L, -2) == LUA_TSTRING) {
      const std::string_view key = lua_tostring(L, -2);
      for (const auto& [hook_name, hook] : kHooks) {
        if (key != hook_name) continue;
        std::string value;
        if (!call.String(-1, value)) {
          // Pops both value and key, because the lua_next loop is being left early.
          lua_pop(L, 2);
          return call.Fail();
        }
        names.emplace_back(hook, std::move(value));
      }
    }
    lua_pop(L, 1);
  }
  for (auto& [hook, name] : names) call.Engine().GetHookName(hook) = std::move(name);
  return 0;
}

// The tag filter is installed from a table, while the event and log filters below take functions.
// The check here fails early with the method's own error name.
int LuaSetTagFilter(CLuaCall& call) {
  if (lua_type(call.State(), 2) != LUA_TTABLE) return call.Fail();
  call.Lua().SetTagFilter(2);
  return 0;
}

int LuaSetEventFilter(CLuaCall& call) {
  if (lua_type(call.State(), 2) != LUA_TFUNCTION) return call.Fail();
  call.Lua().SetEventFilter(2);
  return 0;
}

int LuaSetLogFilter(CLuaCall& call) {
  if (lua_type(call.State(), 2) != LUA_TFUNCTION) return call.Fail();
  call.Lua().SetLogFilter(2);
  return 0;
}

// A string argument is logged at level 0 and is not raw. A table may hold only level (number),
// data (string) and raw (boolean). Any other key or type fails the whole call, so {level=2,
// data="x"} logs "x" at level 2, while {lvl=2} fails.
int LuaDebug(CLuaCall& call) {
  lua_State* L = call.State();
  double level = 0;
  std::string data;
  bool raw = false;
  if (lua_type(L, 2) == LUA_TSTRING) {
    call.String(2, data);
  } else if (lua_type(L, 2) == LUA_TTABLE) {
    lua_pushnil(L);
    while (lua_next(L, 2) != 0) {
      bool good = false;
      if (lua_type(L, -2) == LUA_TSTRING) {
        const std::string_view key = lua_tostring(L, -2);
        if (key == "level") {
          good = call.Number(-1, level);
        } else if (key == "data") {
          good = call.String(-1, data);
        } else if (key == "raw" && lua_type(L, -1) == LUA_TBOOLEAN) {
          raw = lua_toboolean(L, -1) != 0;
          good = true;
        }
      }
      lua_pop(L, 1);
      if (!good) {
        // The value is already popped; this pops the key, since the iteration is abandoned.
        lua_pop(L, 1);
        return call.Fail();
      }
    }
  } else {
    return call.Fail();
  }
  call.Lua().WriteLog(ToInt(level), data, raw);
  return 0;
}

// Index wins over line, and line wins over label. Index is used as given, while line and label are
// looked up in the script of the current file; line picks the first block on that line. When that
// script is not found, or when nothing matches, target stays -1. A negative index fails the same
// way.
int LuaDebugSkip(CLuaCall& call) {
  lua_State* L = call.State();
  if (lua_type(L, 2) != LUA_TTABLE) return call.Fail();
  double index = 0;
  double line = 0;
  std::string label;
  const auto has_index = call.NumberField(2, "index", index);
  const auto has_line = call.NumberField(2, "line", line);
  const auto has_label = call.StringField(2, "label", label);
  using EField = CLuaCall::EField;
  if (has_index == EField::kWrongType || has_line == EField::kWrongType ||
      has_label == EField::kWrongType ||
      (has_index == EField::kAbsent && has_line == EField::kAbsent &&
       has_label == EField::kAbsent)) {
    return call.Fail();
  }
  CVelmora& engine = call.Engine();
  int32_t target = -1;
  if (has_index == EField::kPresent) {
    target = ToInt(index);
  } else if (const CParsedScript* script = engine.GetScripts().Find(engine.GetCurrentFile())) {
    if (has_line == EField::kPresent) {
      const int32_t wanted = ToInt(line);
      for (size_t i = 0; i < script->blocks.size(); ++i) {
        if (script->blocks[i] && script->blocks[i]->GetLine() == wanted) {
          target = static_cast<int32_t>(i);
          break;
        }
      }
    } else {
      auto it = script->labels.find(label);
      if (it != script->labels.end()) target = it->second;
    }
  }
  if (target < 0) return call.Fail(kSkipTargetNotFound);
  engine.GetModes().debug_skip_target = target;
  return 0;
}

int LuaSetHttpResponse(CLuaCall& call) {
  std::string text;
  if (!call.String(2, text)) return call.Fail();
  // Without a debug service the text is accepted and dropped.
  if (auto* debug = call.Engine().GetServices().debug.get()) debug->SetHttpResponse(text);
  return 0;
}

// Logs its notice at level 2 whatever arguments are given and returns no values.
int LuaDumpMemoryStatus(CLuaCall& call) {
  call.Lua().WriteLog(2, call.Lua().Text("dumpMemoryStatusはVitaのみをサポートします"), false);
  return 0;
}

}  // namespace velmora
