#include "save/save_subsystem.h"

#include <string>

#include "engine/engine_services.h"
#include "engine/velmora.h"
#include "save/save_data.h"
#include "save/save_tables_part.h"

namespace velmora {

void CSaveSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  auto* e = dynamic_cast<CVelmora*>(&engine);
  if (e == nullptr) return;
  auto store = std::make_shared<CSaveData>(*e, m_no_save);
  m_data = store;
  services.saved_parts.push_back(store->GetTables());
  services.save = std::move(store);
  // The engine owns the service; the tags reach it through the engine, so
  // they never outlive it.
  const auto save_data = [e] { return static_cast<CSaveData*>(e->GetServices().save.get()); };
  engine.RegisterTag("save", [save_data](const CScriptBlock& block, bool) {
    if (CSaveData* data = save_data()) data->Save(block.GetString("file"), true, false);
  });
  engine.RegisterTag("load", [e, save_data](const CScriptBlock& block, bool) {
    CSaveData* data = save_data();
    if (data == nullptr || !data->Load(block.GetString("file"), true)) return;
    if (block.Has("type")) {
      // The restored picture comes in by the tag's own transition.
      CScriptBlock transition(block);
      transition.SetName("trans");
      e->Execute(transition, false);
    }
  });
  engine.RegisterTag("autosave", [save_data](const CScriptBlock& block, bool) {
    const std::string& allow = block.GetString("allow");
    if (allow != "0" && allow != "1" && allow != "2") return;
    if (CSaveData* data = save_data()) data->SetAutoSaveMode(allow[0] - '0');
  });
  engine.RegisterTag("avoid", [e](const CScriptBlock& block, bool) {
    CVelmora::CModes& modes = e->GetModes();
    modes.avoid_picture = block.GetString("file");
    modes.avoid_window_button = block.GetInt("windowbutton");
  });
}

}  // namespace velmora
