/*
 * Carries out the lytween, lytweendel, tweenset and /tweenset tags. Tween finds its target, reads
 * the parameters, builds a float tween whose setter writes through a weak pointer and attaches the
 * completion action. It then either appends the tween to the open set, or registers it and records
 * its identifier on the layer or under a top-level name. OpenSet starts a CTweenQueue, and
 * CloseSet registers it as one tween whose single identifier is recorded for every path collected
 * meanwhile. DeleteTweens finishes the recorded tweens, so their completions run. Outside replay,
 * each tween also writes a layer history entry.
 */
#include "animation/subsystem/layer_tween_tags.h"

#include <utility>

#include "animation/subsystem/animation_subsystem.h"
#include "animation/subsystem/layer_tween_params.h"
#include "animation/tween_queue.h"
#include "animation/typed_tween.h"

namespace velmora {
namespace {

using Setter = TTween<float>::Setter;

// Writes the property into the layer while it lives; a layer that is gone
// (deleted and released) ends the tween where it stands.
Setter MakeSetter(std::weak_ptr<IDisplayObject> target, ETweenProperty property,
                  std::function<void()> on_gone) {
  // The switch picks the member function once, so each frame's write is one call through this
  // pointer rather than another switch.
  void (IDisplayObject::*set)(float) = nullptr;
  switch (property) {
    case ETweenProperty::kLeft:
      set = &IDisplayObject::SetLeft;
      break;
    case ETweenProperty::kTop:
      set = &IDisplayObject::SetTop;
      break;
    case ETweenProperty::kAlpha:
      set = &IDisplayObject::SetAlpha;
      break;
    case ETweenProperty::kXScale:
      set = &IDisplayObject::SetXScale;
      break;
    case ETweenProperty::kYScale:
      set = &IDisplayObject::SetYScale;
      break;
    case ETweenProperty::kRotate:
      set = &IDisplayObject::SetRotate;
      break;
  }
  // The lambda holds only a weak pointer, so a running tween does not keep a deleted layer alive;
  // once the layer is released, each further write calls on_gone instead of writing.
  return [target = std::move(target), set, on_gone = std::move(on_gone)](float value) {
    if (std::shared_ptr<IDisplayObject> object = target.lock()) {
      ((*object).*set)(value);
    } else if (on_gone) {
      on_gone();
    }
  };
}

}  // namespace

CLayerTweenTags::CLayerTweenTags(IEngineContext& engine, CAnimationSubsystem& animation,
                                 CLayerTree& tree, CLayerTags& layer_tags)
    : m_engine(engine), m_animation(animation), m_tree(tree), m_layer_tags(layer_tags) {}

CLayerTweenTags::~CLayerTweenTags() = default;

void CLayerTweenTags::Register() {
  m_engine.RegisterTag(
      "lytween", [this](const CScriptBlock& block, bool replaying) { Tween(block, replaying); });
  m_engine.RegisterTag("lytweendel", [this](const CScriptBlock& block, bool replaying) {
    DeleteTweens(block, replaying);
  });
  m_engine.RegisterTag(
      "tweenset", [this](const CScriptBlock& block, bool replaying) { OpenSet(block, replaying); });
  m_engine.RegisterTag("/tweenset", [this](const CScriptBlock& block, bool replaying) {
    CloseSet(block, replaying);
  });
}

void CLayerTweenTags::Tween(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  LayerPtr layer = m_tree.Find(id);
  DisplayObjectPtr target = layer;
  // A path that names no layer but starts with '~' and has at least one more character is looked
  // up among the top-level layers without the '~', e.g. '~menu' searches for 'menu'.
  if (!target && id.size() > 1 && id[0] == '~') {
    target = m_tree.GetTopLayer(std::string_view(id).substr(1));
  }
  if (!target) {
    m_engine.ReportTagError(1, block, "%s", kLayerNotFound);
    return;
  }
  // The target is checked first, so a missing layer reports kLayerNotFound even when the
  // parameters are also wrong or would be ignored.
  const CLayerTweenReading reading = ReadLayerTweenParams(block);
  if (reading.ignored) return;
  if (!reading.error.empty()) {
    m_engine.ReportTagError(1, block, "%s", reading.error.c_str());
    return;
  }
  const CLayerTweenParams& params = reading.params;

  CTweenRegistry& registry = m_animation.GetTweens();
  // The identifier is known once the tween is registered; a set's tween
  // has none of its own and ends with its set.
  auto own_id = std::make_shared<int32_t>(0);
  // The registry is captured by reference; a StopById from inside this tween's own Advance only
  // marks it, and the registry deletes it after the call returns.
  auto tween =
      std::make_unique<TTween<float>>(params.from, params.to, params.duration,
                                      MakeSetter(target, params.property, [&registry, own_id] {
                                        if (*own_id != 0) registry.StopById(*own_id);
                                      }));
  tween->SetEasing(params.easing);
  tween->SetDelay(params.delay);
  tween->SetLoops(params.loops, params.yoyos);
  tween->SetLoopDelay(params.loop_delay);
  if (!m_set) {
    // The start value shows at once; in a set only when the tween starts.
    MakeSetter(target, params.property, nullptr)(static_cast<float>(params.from));
  }

  switch (params.completion) {
    case ETweenCompletion::kResume:
      // The finishing action comes from BeginSyncWait, which is told whether this tag is being
      // replayed.
      tween->SetOnFinish(m_animation.BeginSyncWait(replaying));
      break;
    case ETweenCompletion::kDeleteLayer: {
      // Deletes the layer as lydel with this tag's parameters, unless the
      // path now holds another layer. Top-level layers ("~name") belong to
      // their owners and are not deleted.
      std::weak_ptr<IDisplayObject> weak = target;
      // The block is copied into the action, so the later lydel sees this tag's id and parameters;
      // the target is held only weakly.
      tween->SetOnFinish([this, block, weak] {
        std::shared_ptr<IDisplayObject> object = weak.lock();
        if (object && m_tree.Find(block.GetString("id")) == object) {
          // Delete is called with replaying false, whatever this tag's own replaying flag was.
          m_layer_tags.Delete(block, false);
        }
      });
      break;
    }
    case ETweenCompletion::kRunHandler:
      // The copied block lets the handler run with the tag's parameters after the tag itself has
      // gone.
      tween->SetOnFinish([this, block] { m_engine.RunEventHandler(block); });
      break;
    case ETweenCompletion::kNothing:
      break;
  }

  // Inside a set the tween is not registered on its own; its path is kept so that CloseSet can
  // record the queue's identifier under it.
  if (m_set) {
    m_set->Append(std::move(tween));
    m_set_ids.push_back(id);
  } else {
    *own_id = registry.Register(std::move(tween));
    // RecordTween skips identifier 0, which Register answers only for a null tween.
    RecordTween(id, *own_id);
  }

  // Replayed tags rebuild the tween but leave the history as it is.
  if (replaying) return;
  const CScriptBlock entry = MakeLayerTweenHistoryEntry(block, params);
  // An lyprop entry goes through Merge for this id, while the tag itself, for an endless or
  // deleting tween, is appended as a new entry.
  if (entry.GetName() == "lyprop") {
    m_tree.GetHistory().Merge(id, entry);
  } else {
    m_tree.GetHistory().Append(id, entry);
  }
}

void CLayerTweenTags::RecordTween(const std::string& id, int32_t tween_id) {
  if (tween_id == 0) return;
  const LayerPtr found = m_tree.Find(id);
  // A path that finds a CVelmoraLayer keeps the identifier on that layer; a '~name' path keeps it
  // in m_named_tweens; any other path records nothing.
  if (auto* layer = dynamic_cast<CVelmoraLayer*>(found.get())) {
    layer->AddTween(tween_id);
  } else if (id.size() > 1 && id[0] == '~') {
    std::set<int32_t>& tweens = m_named_tweens[id.substr(1)];
    // Ended tweens are dropped from the record as new ones come.
    std::erase_if(tweens, [this](int32_t old) { return !m_animation.GetTweens().Contains(old); });
    tweens.insert(tween_id);
  }
}

void CLayerTweenTags::DeleteTweens(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  CTweenRegistry& registry = m_animation.GetTweens();
  // Held while its tweens finish: a completion may delete it from the tree.
  const LayerPtr found = m_tree.Find(id);
  if (auto* layer = dynamic_cast<CVelmoraLayer*>(found.get())) {
    // Each recorded identifier goes to FinishById, so every tween writes its final value and runs
    // its completion action, unlike StopById.
    layer->FinishTweens([&registry](int32_t tween_id) { registry.FinishById(tween_id); });
  } else if (id.size() > 1 && id[0] == '~') {
    FinishNamedTweens(id.substr(1));
  }
  // Outside replay, the history is asked to remove the lytween entries of this id.
  if (!replaying) m_tree.GetHistory().Remove(id, "lytween", {});
}

void CLayerTweenTags::FinishNamedTweens(const std::string& name) {
  auto found = m_named_tweens.find(name);
  if (found == m_named_tweens.end()) return;
  // The set is moved out and the entry erased before any Finish runs, so a completion that records
  // new tweens under this name, or finishes them again, does not change the loop's copy.
  const std::set<int32_t> tweens = std::move(found->second);
  m_named_tweens.erase(found);
  for (int32_t tween_id : tweens) m_animation.GetTweens().FinishById(tween_id);
}

void CLayerTweenTags::OpenSet(const CScriptBlock&, bool) {
  // A second tweenset while one is open is ignored; tweens keep going into the first set.
  if (m_set) return;
  m_set = std::make_unique<CTweenQueue>();
  m_set_ids.clear();
}

void CLayerTweenTags::CloseSet(const CScriptBlock&, bool) {
  // A /tweenset with no open set does nothing.
  if (!m_set) return;
  // m_set is empty before Register runs, so any lytween from here on goes straight to the
  // registry.
  std::unique_ptr<CTweenQueue> set = std::move(m_set);
  std::vector<std::string> ids = std::move(m_set_ids);
  m_set_ids.clear();
  const int32_t set_id = m_animation.GetTweens().Register(std::move(set));
  // Every path in the set gets the same identifier, so lytweendel on any one of them finishes the
  // whole queue.
  for (const std::string& id : ids) RecordTween(id, set_id);
}

}  // namespace velmora
