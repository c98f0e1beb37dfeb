#pragma once
// ILuaHost: what the engine asks of the Lua host. It knows the Lua state, the
// three filters and the hook functions; it knows nothing of frames or wait
// reasons. Every call answers true on failure with the Lua error text in
// `error`. A filter answers 0 when it lets the item through (also when no
// filter is installed).

#include <cstdint>
#include <string>
#include <string_view>

#include "script/script_block.h"

namespace velmora {

class ILuaHost {
 public:
  virtual ~ILuaHost() = default;

  // Runs a chunk of Lua source (a scenario's [lua] section, a Lua file).
  virtual bool RunChunk(std::string_view chunk, std::string_view chunk_name,
                        std::string& error) = 0;
  // Calls the global function named by a dotted path with the parameters as
  // a table (calllua, hooks).
  virtual bool CallFunction(std::string_view name, const CScriptBlock::Parameters& parameters,
                            std::string& error) = 0;
  virtual bool FilterTag(const CScriptBlock& block, int32_t& verdict, std::string& error) = 0;
  virtual bool FilterLog(std::string_view line, int32_t& verdict, std::string& error) = 0;
  virtual bool FilterEvent(const CScriptBlock& block, int32_t& verdict, std::string& error) = 0;
};

}  // namespace velmora
