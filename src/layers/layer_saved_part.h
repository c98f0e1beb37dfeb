#pragma once
// CLayerSavedPart: the layers' part of a save slot: the layer tag history,
// by path (key 24 of the record). A restore rebuilds the tree by running the
// recorded tags again (lyc, lyprop, anime and the rest of the history, a
// lyprop without "colormultiply" taking "FFFFFF"), then shows it at once.

#include <memory>

#include "layers/layer_history.h"
#include "services/saved_part.h"

namespace velmora {

class CLayerTree;
class IEngineContext;

class CLayerSavedPart final : public ISavedPart {
 public:
  CLayerSavedPart(IEngineContext& engine, std::shared_ptr<CLayerTree> tree);

  int32_t GetReplayOrder() const override { return kReplayLayers; }
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;
  void Replay() override;

 private:
  IEngineContext& m_engine;
  std::shared_ptr<CLayerTree> m_tree;
  // The history read from a slot, until it is replayed.
  bool m_read = false;
  CLayerHistory::Map m_pending;
};

}  // namespace velmora
