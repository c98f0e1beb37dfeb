#pragma once
// ILuaService: the game's Lua as the execution loop asks it. The [lua]
// sections of loaded scripts run as chunks, hooks and calllua call
// functions by dotted name, and the tag, event and log filters give their
// verdicts. It knows nothing of how the state is kept or of the script API
// that Lua is offered.
//
// Every operation that can fail answers true on failure and leaves the text
// in GetLastError(). A filter's verdict is 0 when it lets the item through,
// and also when no filter is installed.

#include <cstdint>
#include <string>
#include <string_view>

#include "script/script_block.h"

namespace velmora {

class ILuaService {
 public:
  virtual ~ILuaService() = default;

  // Runs Lua source as one chunk named after its own text.
  virtual bool RunChunk(std::string_view source) = 0;
  // Calls the function at the dotted path from the global table with the
  // engine object and, when `parameters` is given and not empty, a table of
  // them.
  virtual bool CallFunction(std::string_view name, const CScriptBlock::Parameters* parameters) = 0;
  virtual bool FilterTag(const CScriptBlock& block, int32_t& verdict) = 0;
  virtual bool FilterEvent(std::string_view name, const CScriptBlock::Parameters& parameters,
                           int32_t& verdict) = 0;
  // A failing log filter is removed.
  virtual bool FilterLog(std::string_view text, int32_t& verdict) = 0;
  virtual const std::string& GetLastError() const = 0;
};

}  // namespace velmora
