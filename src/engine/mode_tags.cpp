// Tags of the play modes and the event handlers: automode, skip,
// alreadyread, hide and the seton / delon pairs whose handlers the engine
// itself keeps. The pairs for layers, videos and sound channels keep their
// handlers on those objects and come with them.
#include <string>

#include "engine/tag_families.h"
#include "engine/velmora.h"
#include "variables/text_list.h"

namespace velmora {
namespace {

// Event kinds with one slot each in the engine.
constexpr const char* kSingleSlotEvents[] = {"automodein",     "automodeout",   "commandskipin",
                                             "commandskipout", "controlskipin", "controlskipout",
                                             "hidein",         "hideout",       "backlogin",
                                             "backlogout",     "dirchg"};

// A flag parameter: off only when exactly "0".
bool Flag(const CScriptBlock& block, std::string_view key) { return block.GetString(key) != "0"; }

// The block as stored for an event: "file" filled with the current file when
// only "label" is given.
ScriptBlockPtr StoredHandler(CVelmora& engine, const CScriptBlock& block) {
  // The handler is copied into its own shared block, so it outlives the script block it came from.
  auto stored = std::make_shared<CScriptBlock>(block);
  if (!stored->Has("file") && stored->Has("label")) {
    // A label-only handler set in a.iet gets file "a.iet", so it still reaches that file when it
    // fires while another file runs.
    stored->SetString("file", engine.GetCurrentFile());
  }
  return stored;
}

}  // namespace

void RegisterModeTags(CVelmora& engine) {
  CVelmora* e = &engine;
  engine.RegisterTag("automode", [e](const CScriptBlock& block, bool) {
    CVelmora::CModes& modes = e->GetModes();
    // The indicator layer is overwritten by every automode tag, whether or not "layer" is given.
    modes.auto_indicator = block.GetString("layer");
    if (block.Has("stopbyclick")) modes.stop_by_click = Flag(block, "stopbyclick");
    if (block.Has("stopbystop")) modes.stop_by_stop = Flag(block, "stopbystop");
    if (block.Has("syncse")) {
      modes.auto_sync_channels = SplitList(block.GetString("syncse"), e->GetEncoding(), ",", "");
    }
    // allow="0" switches auto mode off before forbidding it; any other value, or none, allows it
    // again.
    if (block.Has("allow") && block.GetString("allow") == "0") {
      e->SwitchAutoMode(false, false);
      modes.auto_allowed = false;
    } else {
      modes.auto_allowed = true;
    }
  });
  engine.RegisterTag("skip", [e](const CScriptBlock& block, bool) {
    CVelmora::CModes& modes = e->GetModes();
    // An absent "allow" means allowed; forbidding skips also stops both the command skip and the
    // control skip.
    modes.skip_allowed = !block.Has("allow") || Flag(block, "allow");
    if (!modes.skip_allowed) {
      e->SwitchCommandSkip(false, true);
      e->SwitchControlSkip(false);
    }
    // "unread" changes only when given; otherwise the previous setting stays.
    if (block.Has("unread")) modes.skip_unread = Flag(block, "unread");
  });
  engine.RegisterTag("alreadyread", [e](const CScriptBlock& block, bool) {
    e->GetModes().read_tracking = Flag(block, "mode");
  });
  engine.RegisterTag("hide", [e](const CScriptBlock& block, bool) {
    CVelmora::CModes& modes = e->GetModes();
    // As with skip, an absent "allow" permits hiding; the layer list changes only when "window" is
    // given.
    modes.hide_allowed = !block.Has("allow") || Flag(block, "allow");
    if (block.Has("window")) {
      modes.hide_layers = SplitList(block.GetString("window"), e->GetEncoding(), ",", "");
    }
  });

  for (const char* kind : kSingleSlotEvents) {
    const std::string name(kind);
    // The name is captured by value for each kind. A second seton replaces the stored handler, and
    // a delon with nothing stored does nothing.
    engine.RegisterTag("seton" + name, [e, name](const CScriptBlock& block, bool) {
      e->GetEventSlots().single[name] = StoredHandler(*e, block);
    });
    engine.RegisterTag("delon" + name, [e, name](const CScriptBlock&, bool) {
      e->GetEventSlots().single.erase(name);
    });
  }
  engine.RegisterTag("setonwindowbutton", [e](const CScriptBlock& block, bool) {
    CVelmora::CEventSlots& slots = e->GetEventSlots();
    // A handler with "button" goes into the per-button map; one without it becomes the default,
    // and delonwindowbutton follows the same split.
    if (block.Has("button")) {
      slots.window_buttons[block.GetString("button")] = StoredHandler(*e, block);
    } else {
      slots.window_button_default = StoredHandler(*e, block);
    }
  });
  engine.RegisterTag("delonwindowbutton", [e](const CScriptBlock& block, bool) {
    CVelmora::CEventSlots& slots = e->GetEventSlots();
    if (block.Has("button")) {
      slots.window_buttons.erase(block.GetString("button"));
    } else {
      slots.window_button_default.reset();
    }
  });
  engine.RegisterTag("setonpush", [e](const CScriptBlock& block, bool) {
    CVelmora::CEventSlots& slots = e->GetEventSlots();
    const int32_t key = block.GetInt("key");
    // A key goes to the repeat map only when keyrepeat is given and is not "0". Setting one map
    // leaves the other alone, so a key can hold both handlers.
    const bool repeat = block.Has("keyrepeat") && Flag(block, "keyrepeat");
    (repeat ? slots.push_repeat : slots.push_once)[key] = StoredHandler(*e, block);
  });
  engine.RegisterTag("delonpush", [e](const CScriptBlock& block, bool) {
    CVelmora::CEventSlots& slots = e->GetEventSlots();
    const int32_t key = block.GetInt("key");
    // Both maps are cleared for the key, whichever one its handler went into.
    slots.push_once.erase(key);
    slots.push_repeat.erase(key);
  });
}

}  // namespace velmora
