// Engine-object methods for Lua files, data-set files, text conversion, the
// timer and generator, and the system services (processes, clipboard, font
// cache, PNG comments).
#include <map>

#include "engine/velmora.h"
#include "services/font_cache_service.h"
#include "services/surface_service.h"
#include "lua/lua_api.h"
#include "platform/clipboard.h"
#include "platform/process.h"
#include "storage/encoding.h"
#include "storage/file_factory.h"
#include "storage/magic_path.h"

namespace velmora {
namespace {

// UTF-8 messages handed to CLuaCall::Fail, which converts them with Text.
constexpr const char* kIncludeNotFound = "includeで対象のファイルが見つかりません";
constexpr const char* kFileNotFound = "指定されたファイルが見つかりません";
constexpr const char* kPngNotFound = "loadPngCommentsで対象のファイルが見つかりません";
constexpr const char* kPngUnreadable =
    "loadPngCommentsで対象のファイルからコメントを読み込めません";

// Only these exact lowercase names count; any other spelling is treated as unknown.
bool IsEncodingName(std::string_view name) {
  return name == "sjis" || name == "euc" || name == "jis" || name == "utf8";
}

// The whole content of a data-set file; false when it does not open.
bool ReadDataFile(CVelmora& engine, const std::string& path, std::string& content) {
  // Fails without a file factory, or when Open answers nonzero. A size of zero or less gives empty
  // content but still succeeds. A short read shrinks the content to what was read, and a negative
  // read leaves it empty.
  const std::shared_ptr<CFileFactory>& files = engine.GetServices().files;
  if (!files) return false;
  std::shared_ptr<CFile> file = files->Create();
  if (file->Open(path)) return false;
  const int32_t size = file->GetSize();
  content.clear();
  if (size <= 0) return true;
  content.resize(static_cast<size_t>(size));
  const int32_t got = file->Read(content.data(), size);
  content.resize(static_cast<size_t>(got > 0 ? got : 0));
  return true;
}

}  // namespace

// The plain file is tried first. If it fails to load or to run, the stack goes back to top and the
// data-set file of the same path is loaded and run. Errors from that second attempt are logged at
// level 1 with the Lua message, and the call still returns no values. Only a data-set file that
// cannot be read fails with kIncludeNotFound.
int LuaInclude(CLuaCall& call) {
  lua_State* L = call.State();
  std::string path;
  if (!call.String(2, path)) return call.Fail();
  const int top = lua_gettop(L);
  // A plain file first, named "@path" so that its messages carry the location.
  if (luaL_loadfile(L, path.c_str()) == 0 && lua_pcall(L, 0, 0, 0) == 0) return 0;
  lua_settop(L, top);
  std::string content;
  if (!ReadDataFile(call.Engine(), path, content)) return call.Fail(kIncludeNotFound);
  if (luaL_loadbuffer(L, content.data(), content.size(), path.c_str()) != 0 ||
      lua_pcall(L, 0, 0, 0) != 0) {
    size_t length = 0;
    const char* error = lua_tolstring(L, -1, &length);
    call.Lua().ReportArgumentError(1, error != nullptr ? std::string_view(error, length) : "");
  }
  lua_settop(L, top);
  return 0;
}

int LuaNow(CLuaCall& call) {
  return call.Return(static_cast<double>(call.Engine().GetTimerMilliseconds()));
}

int LuaRandom(CLuaCall& call) {
  // The remainder keeps the result within 0..65535; for example, a generator value of 65537 gives
  // 1.
  return call.Return(static_cast<double>(call.Engine().GetRandomGenerator()() % 65536));
}

// to and source are required, and to must be a known name; from may be missing. A from of another
// type fails the call, while a string that is not a known name is cleared.
int LuaConvertEncoding(CLuaCall& call) {
  if (lua_type(call.State(), 2) != LUA_TTABLE) return call.Fail();
  std::string from;
  std::string to;
  std::string source;
  using EField = CLuaCall::EField;
  if (call.StringField(2, "from", from) == EField::kWrongType ||
      call.StringField(2, "to", to) != EField::kPresent || !IsEncodingName(to) ||
      call.StringField(2, "source", source) != EField::kPresent) {
    return call.Fail();
  }
  // A missing or unknown "from" is detected from the text.
  if (!IsEncodingName(from)) from.clear();
  return call.Return(ConvertEncoding(source, from, to));
}

int LuaFile(CLuaCall& call) {
  std::string path;
  if (!call.String(2, path)) return call.Fail();
  std::string content;
  if (!ReadDataFile(call.Engine(), path, content)) return call.Fail(kFileNotFound);
  return call.Return(content);
}

int LuaIsFileExists(CLuaCall& call) {
  std::string path;
  if (!call.String(2, path)) return call.Fail();
  const std::shared_ptr<CFileFactory>& files = call.Engine().GetServices().files;
  // The file counts as existing when Open answers zero; without a factory the answer is false.
  return call.Return(files != nullptr && !files->Create()->Open(path));
}

// Expects a list {key, prefix}. Item 1 must be a string, and item 2 must be a string or nil. A nil
// or empty prefix removes the key; any other prefix sets it.
int LuaSetMagicPath(CLuaCall& call) {
  lua_State* L = call.State();
  if (lua_type(L, 2) != LUA_TTABLE) return call.Fail();
  std::string key;
  lua_rawgeti(L, 2, 1);
  const bool has_key = call.String(-1, key);
  lua_pop(L, 1);
  if (!has_key) return call.Fail();
  std::string prefix;
  lua_rawgeti(L, 2, 2);
  const int type = lua_type(L, -1);
  if (type == LUA_TSTRING) call.String(-1, prefix);
  lua_pop(L, 1);
  if (type != LUA_TSTRING && type != LUA_TNIL) return call.Fail();
  if (prefix.empty()) {
    RemoveMagicPath(key);
  } else {
    SetMagicPath(std::move(key), std::move(prefix));
  }
  return 0;
}

// Without a surface service the call returns nil and logs nothing. A missing or unreadable file
// logs its own message and returns nil. Otherwise it returns a table of keyword to text.
int LuaLoadPngComments(CLuaCall& call) {
  lua_State* L = call.State();
  std::string path;
  if (!call.String(2, path)) return call.Fail();
  ISurfaceService* surfaces = call.Engine().GetServices().surfaces.get();
  if (surfaces == nullptr) {
    lua_pushnil(L);
    return 1;
  }
  std::map<std::string, std::string> comments;
  switch (surfaces->LoadPngComments(path, comments)) {
    case ISurfaceService::EPngComments::kMissing:
      return call.Fail(kPngNotFound);
    case ISurfaceService::EPngComments::kUnreadable:
      return call.Fail(kPngUnreadable);
    case ISurfaceService::EPngComments::kRead:
      break;
  }
  lua_createtable(L, 0, static_cast<int>(comments.size()));
  for (const auto& [keyword, text] : comments) {
    lua_pushlstring(L, keyword.data(), keyword.size());
    lua_pushlstring(L, text.data(), text.size());
    lua_rawset(L, -3);
  }
  return 1;
}

int LuaRestoreFontCache(CLuaCall& call) {
  std::string path;
  if (!call.String(2, path)) return call.Fail();
  if (auto* cache = call.Engine().GetServices().font_cache.get()) cache->Restore(path);
  return 0;
}

// file is required; option and block are optional, but each fails the call when present with the
// wrong type. The number StartProcess answers is returned to Lua.
int LuaCallShellExecute(CLuaCall& call) {
  if (lua_type(call.State(), 2) != LUA_TTABLE) return call.Fail();
  std::string file;
  std::string option;
  bool block = false;
  using EField = CLuaCall::EField;
  if (call.StringField(2, "file", file) != EField::kPresent ||
      call.StringField(2, "option", option) == EField::kWrongType ||
      call.BooleanField(2, "block", block) == EField::kWrongType) {
    return call.Fail();
  }
  return call.Return(static_cast<double>(StartProcess(file, option, block)));
}

int LuaWriteClipboard(CLuaCall& call) {
  std::string text;
  if (!call.String(2, text)) return call.Fail();
  if (auto* clipboard = call.Engine().GetServices().clipboard.get()) clipboard->WriteText(text);
  return 0;
}

}  // namespace velmora
