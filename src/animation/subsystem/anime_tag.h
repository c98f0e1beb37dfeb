#pragma once
// The anime tag: builds a frame animation layer. "init" makes a new
// animation at `id` showing the picture `file` (with `mask`) from time 0 and
// playing `loop` further cycles (-1 endless, the default); "add" adds the
// picture as the frame shown from `time` ms into the cycle; "end" marks the
// end of a cycle at `time`. The timeline runs on the engine clock.

#include "engine/engine_context.h"
#include "layers/layer_tags.h"
#include "layers/layer_tree.h"

namespace velmora {

class CAnimeTag {
 public:
  CAnimeTag(IEngineContext& engine, CLayerTree& tree, CLayerTags& layer_tags)
      : m_engine(engine), m_tree(tree), m_layer_tags(layer_tags) {}

  void Register();
  void Run(const CScriptBlock& block, bool replaying);

 private:
  // A picture layer with the image `file` and the mask `mask` (when given);
  // nullptr after reporting the failure.
  LayerPtr MakePicture(const CScriptBlock& block);

  IEngineContext& m_engine;
  CLayerTree& m_tree;
  CLayerTags& m_layer_tags;
};

// Messages of the anime tag.
inline constexpr const char* kAnimationNotFound = "指定されたアニメーションが見つかりません。";
inline constexpr const char* kBadMode = "modeパラメータが不正です。";

}  // namespace velmora
