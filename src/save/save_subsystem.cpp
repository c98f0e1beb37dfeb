#include "save/save_subsystem.h"

#include <string>

#include "engine/engine_services.h"
#include "engine/velmora.h"
#include "save/save_data.h"
#include "save/save_tables_part.h"
#include "services/stage_service.h"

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
    if (data == nullptr) return;
    // A crossfade or a rule brings the restored picture in over the one on
    // screen: it is then left on the edit pages for the transition.
    const std::string& type = block.GetString("type");
    const bool by_transition = block.Has("type") && (type == "1" || type == "2") &&
                               e->IsTagRegistered("trans") && e->IsTagRegistered("flip");
    if (!data->Load(block.GetString("file"), true, !by_transition)) return;
    if (!block.Has("type")) return;
    CScriptBlock transition(block);
    transition.SetName("trans");
    e->Execute(transition, false);
    // A transition that could not start (a bad time or rule) must not
    // leave the restored picture unseen.
    const std::shared_ptr<IStageService>& stage = e->GetServices().stage;
    if (by_transition && !(stage && stage->IsTransitionRunning())) {
      e->Execute(CScriptBlock("flip", block.GetLine()), false);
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
