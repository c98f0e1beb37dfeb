#pragma once
// The layer tween tags: lytween (animate one property of a layer), lytweendel
// (make a layer's tweens jump to their end), and tweenset ... /tweenset
// (collect tweens that then play one after another). Tweens act on the
// displayed page of a layer, so they show at once; a finished tween is kept
// in the layer tag history as the lyprop that restores its end state.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine_context.h"
#include "layers/layer_tags.h"
#include "layers/layer_tree.h"

namespace velmora {

class CAnimationSubsystem;
class CTweenQueue;

class CLayerTweenTags {
 public:
  CLayerTweenTags(IEngineContext& engine, CAnimationSubsystem& animation, CLayerTree& tree,
                  CLayerTags& layer_tags);
  ~CLayerTweenTags();

  // Registers the tags in the order of the tag index.
  void Register();

  void Tween(const CScriptBlock& block, bool replaying);
  void DeleteTweens(const CScriptBlock& block, bool replaying);
  void OpenSet(const CScriptBlock& block, bool replaying);
  void CloseSet(const CScriptBlock& block, bool replaying);

  // Finishes every tween recorded for the top-level layer `name` ("~name"
  // paths).
  void FinishNamedTweens(const std::string& name);
  // The tweens recorded for top-level layers, by name (no "~").
  const std::map<std::string, std::set<int32_t>>& GetNamedTweens() const { return m_named_tweens; }

 private:
  // Where a tween's identifier is recorded: on the layer, or for a "~name"
  // path under the name.
  void RecordTween(const std::string& id, int32_t tween_id);

  IEngineContext& m_engine;
  CAnimationSubsystem& m_animation;
  CLayerTree& m_tree;
  CLayerTags& m_layer_tags;
  // The open tween set and the layer paths of its tweens.
  std::unique_ptr<CTweenQueue> m_set;
  std::vector<std::string> m_set_ids;
  // The tweens of top-level layers, by name.
  std::map<std::string, std::set<int32_t>> m_named_tweens;
};

}  // namespace velmora
