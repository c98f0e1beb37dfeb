// The calllua tag.
#include "engine/tag_families.h"
#include "engine/velmora.h"
#include "lua/lua.h"

namespace velmora {

void RegisterLuaTags(CVelmora& engine) {
  CVelmora* e = &engine;
  engine.RegisterTag("calllua", [e](const CScriptBlock& block, bool) {
    // The function gets the whole parameter set, "function" included.
    CLua& lua = e->GetLua();
    if (lua.CallFunction(block.GetString("function"), &block.GetParameters())) {
      e->ReportTagError(1, block, "%s", lua.GetLastError().c_str());
    }
  });
}

}  // namespace velmora
