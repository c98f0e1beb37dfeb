/*
 * Registers the layer event, drag and edit tags with the engine. Each tag looks up its layer by id
 * from the tree root. Event handlers are built by MakeHandler, which captures a private copy of
 * the tag block, the engine and a weak reference to the tree's interaction object. lyevent and
 * lyedit also write to the layer history, but only when not replaying, so reloading a save can
 * rebuild the same state without duplicating records.
 */
#include "layers/layer_event_tags.h"

#include <array>
#include <memory>
#include <string>
#include <utility>

#include "layers/layer_tags.h"

namespace velmora {
namespace {

// The order must match ELayerEvent: the array index is the event kind, both for
// ParseLayerEventType and for the seton/delon registration loop.
constexpr std::array<const char*, kLayerEventCount> kEventTypes = {"click",  "rollover", "rollout",
                                                                   "dragin", "drag",     "dragout"};

constexpr std::string_view kEventTag = "lyevent";

// A flag parameter: on when present and not exactly "0".
bool FlagPresent(const CScriptBlock& block, std::string_view key) {
  // For example, penetration=0 is off, while penetration=1 or any other value is on.
  return block.Has(key) && block.GetString(key) != "0";
}

// Every other kind always gets penetration, so only click and rollover handlers compete for the
// uppermost layer.
bool TakesPenetration(int32_t kind) {
  return kind == kLayerEventClick || kind == kLayerEventRollover;
}

}  // namespace

int32_t ParseLayerEventType(std::string_view type) {
  for (size_t i = 0; i < kEventTypes.size(); ++i) {
    if (type == kEventTypes[i]) return static_cast<int32_t>(i);
  }
  return -1;
}

void CLayerEventTags::Register() {
  m_engine.RegisterTag(
      "lyevent", [this](const CScriptBlock& block, bool replaying) { Event(block, replaying); });
  m_engine.RegisterTag(
      "lydrag", [this](const CScriptBlock& block, bool replaying) { Drag(block, replaying); });
  m_engine.RegisterTag(
      "lyedit", [this](const CScriptBlock& block, bool replaying) { Edit(block, replaying); });
  for (int32_t kind = 0; kind < kLayerEventCount; ++kind) {
    const std::string type = kEventTypes[static_cast<size_t>(kind)];
    // The loop registers twelve tags, from setonclick/delonclick to setondragout/delondragout.
    m_engine.RegisterTag("seton" + type,
                         [this, kind](const CScriptBlock& block, bool) { SetOn(kind, block); });
    m_engine.RegisterTag("delon" + type,
                         [this, kind](const CScriptBlock& block, bool) { DeleteOn(kind, block); });
  }
}

LayerEventHandler CLayerEventTags::MakeHandler(int32_t kind, const CScriptBlock& block,
                                               bool penetration) {
  // The handler owns this copy, so the tag's block can go away after the call.
  auto stored = std::make_shared<CScriptBlock>(block);
  // A label without a file stays in the file that registered it, wherever
  // the script has gone when the event fires.
  if (!stored->Has("file") && stored->Has("label")) {
    stored->SetString("file", m_engine.GetCurrentFile());
  }
  IEngineContext* engine = &m_engine;
  // The weak reference does not keep the interaction alive. If it has gone, the event is queued
  // without a claim.
  std::weak_ptr<CLayerInteraction> weak = m_tree.GetInteraction();
  return [engine, weak, kind, penetration, stored]() {
    // While the engine reports IsAvoiding, the event is dropped, not queued.
    if (engine->IsAvoiding()) return;
    if (!penetration) {
      std::shared_ptr<CLayerInteraction> interaction = weak.lock();
      // A failed Claim drops the event, so an earlier layer that claimed this kind keeps it.
      if (interaction && !interaction->Claim(kind)) return;
    }
    // Fired now, or held back while the script waits for a transition, a
    // video, the backlog, a dialog and the like.
    engine->QueueLayerEvent(stored);
  };
}

void CLayerEventTags::Event(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  LayerPtr layer = m_tree.GetRoot()->FindChild(id);
  if (!layer) return;
  const std::string& type = block.GetString("type");
  const int32_t kind = ParseLayerEventType(type);
  if (kind < 0) return;
  const CLayerSet* set = layer->AsLayerSet();
  const bool picture = set != nullptr && set->GetKind() == kLayerPicture;
  CLayerHistory& history = m_tree.GetHistory();
  const std::string& mode = block.GetString("mode");
  if (mode == "init") {
    const bool penetration = !TakesPenetration(kind) || FlagPresent(block, "penetration");
    layer->SetHandler(kind, MakeHandler(kind, block, penetration));
    if (picture) layer->SetHandlerEnabled(kind, true);
    // The old init record of the same type is removed before appending, so each layer keeps at
    // most one per type.
    if (!replaying) {
      history.Remove(id, kEventTag, {{"type", type}});
      history.Append(id, block);
    }
  } else if (mode == "reset") {
    // Reset clears the handler and re-enables the kind on a picture layer set, so a later init
    // starts enabled.
    layer->SetHandler(kind, nullptr);
    if (picture) layer->SetHandlerEnabled(kind, true);
    if (!replaying) history.Remove(id, kEventTag, {{"type", type}});
  } else if (mode == "enable" || mode == "disable") {
    const bool enable = mode == "enable";
    layer->SetHandlerEnabled(kind, enable);
    // During replay, only the flag is applied; the history already holds the record.
    if (replaying) return;
    CVelmoraLayer::LayerMap below;
    m_tree.GetRoot()->CollectLayers(id, below);
    // Enabling removes the disable records of this layer and of every layer collected below it.
    if (enable) {
      history.Remove(id, kEventTag, {{"mode", "disable"}, {"type", type}});
      for (const auto& [path, child] : below) {
        history.Remove(path, kEventTag, {{"mode", "disable"}, {"type", type}});
      }
      return;
    }
    history.Merge(id, block, {"mode", "type"});
    for (const auto& [path, child] : below) {
      // Each descendant gets its own copy with id rewritten to its path, so on replay the disable
      // reaches that layer directly.
      CScriptBlock copy(block);
      copy.SetString("id", path);
      history.Merge(path, copy, {"mode", "type"});
    }
  }
}

void CLayerEventTags::SetOn(int32_t kind, const CScriptBlock& block) {
  LayerPtr layer = m_tree.GetRoot()->FindChild(block.GetString("id"));
  if (!layer) {
    m_engine.ReportTagErrorText(1, block, kLayerNotFound);
    return;
  }
  const bool penetration = !TakesPenetration(kind) || FlagPresent(block, "penetration");
  layer->SetHandler(kind, MakeHandler(kind, block, penetration));
}

void CLayerEventTags::DeleteOn(int32_t kind, const CScriptBlock& block) {
  // The layer may be gone already: then so is its handler.
  if (LayerPtr layer = m_tree.GetRoot()->FindChild(block.GetString("id"))) {
    layer->SetHandler(kind, nullptr);
  }
}

void CLayerEventTags::Drag(const CScriptBlock& block, bool) {
  LayerPtr layer = m_tree.GetRoot()->FindChild(block.GetString("id"));
  if (!layer) {
    m_engine.ReportTagErrorText(1, block, kLayerNotFound);
    return;
  }
  layer->BeginDrag();
}

void CLayerEventTags::Edit(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  LayerPtr layer = m_tree.GetRoot()->FindChild(id);
  // Any layer that is not a CVelmoraLayer, or no layer at all, is reported as not found.
  auto* velmora = dynamic_cast<CVelmoraLayer*>(layer.get());
  if (velmora == nullptr) {
    m_engine.ReportTagErrorText(1, block, kLayerNotFound);
    return;
  }
  // A non-empty string is the error message.
  const std::string error = velmora->EditPixels(block.GetParameters());
  if (!error.empty()) {
    m_engine.ReportTagErrorText(1, block, error);
    // While racing to a debugger's target the tag is recorded even so.
    if (!m_engine.IsDebugSkipping()) return;
  }
  // Recording the edit makes a rebuild of the tree repeat it.
  if (!replaying) m_tree.GetHistory().Append(id, block);
}

}  // namespace velmora
