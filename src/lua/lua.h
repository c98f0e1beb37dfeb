#pragma once
// CLua: the engine's one Lua 5.1 state. It runs the [lua] sections of
// scenarios, calls Lua functions by dotted name (calllua, hooks), asks the
// three filters (tag, event, log) and gives Lua the engine object whose
// methods are the script API. It knows the engine only through CVelmora's
// public operations; it knows nothing of frames.
//
// Every operation that can fail answers true on failure and leaves the text
// in GetLastError(). A filter's verdict is 0 when it lets the item through,
// and also when no filter is installed.

#include <cstdint>
#include <string>
#include <string_view>

#include "script/script_block.h"
#include "services/lua_service.h"

struct lua_State;

namespace velmora {

class CVelmora;

class CLua final : public ILuaService {
 public:
  explicit CLua(CVelmora& engine);
  ~CLua() override;
  CLua(const CLua&) = delete;
  CLua& operator=(const CLua&) = delete;

  bool RunChunk(std::string_view source) override;
  bool CallFunction(std::string_view name, const CScriptBlock::Parameters* parameters) override;
  bool FilterTag(const CScriptBlock& block, int32_t& verdict) override;
  bool FilterEvent(std::string_view name, const CScriptBlock::Parameters& parameters,
                   int32_t& verdict) override;
  bool FilterLog(std::string_view text, int32_t& verdict) override;
  const std::string& GetLastError() const override { return m_last_error; }

  // --- for the script API ------------------------------------------------
  CVelmora& GetEngine() { return m_engine; }
  lua_State* GetState() { return m_state; }
  // Logs an argument error of an API method at `level` with the calling Lua
  // location (only while the debug mode is on and the level is reached).
  void ReportArgumentError(int32_t level, std::string_view message);
  // Writes a log line from Lua: indentation, the Lua location unless `raw`,
  // the message.
  void WriteLog(int32_t level, std::string_view message, bool raw);
  // A message text of this module (UTF-8 here) in the script encoding.
  std::string Text(std::string_view utf8) const;
  void PushEngineObject();
  bool IsEngineObject(int index);
  // Installs the filter from the value at `index` (a table for the tag
  // filter, functions for the others).
  void SetTagFilter(int index);
  void SetEventFilter(int index);
  void SetLogFilter(int index);

 private:
  void SetPackagePath();
  void Unreference(int& reference);
  bool CallFilter(int nargs, int32_t& verdict);
  void TakeError();

  std::string m_last_error;
  lua_State* m_state = nullptr;
  CVelmora& m_engine;
  int m_tag_filter;
  int m_event_filter;
  int m_log_filter;
  int m_object;
  void* m_object_pointer = nullptr;
  // Set while the log filter runs: lines it logs itself are not filtered.
  bool m_in_log_filter = false;
};

}  // namespace velmora
