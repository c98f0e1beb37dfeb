#pragma once
// CLayerSavedPart: the layers' part of a save slot: the layer tag history,
// by path (key 24 of the record). A restore rebuilds the tree by running the
// recorded tags again (lyc, lyprop, anime and the rest of the history, a
// lyprop without "colormultiply" taking "FFFFFF"), then shows it at once.
//
// CLayerNamesSavedPart: the names of the top-level layers registered with
// the tree (message and system layers; key 64). Those standing in the root
// when the slot was saved stay there on load; one registered since is not
// part of the saved picture and leaves the root.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "layers/layer_history.h"
#include "services/saved_part.h"

namespace velmora {

class CLayerTree;
class IEngineContext;

class CLayerSavedPart final : public ISavedPart {
 public:
  CLayerSavedPart(IEngineContext& engine, std::shared_ptr<CLayerTree> tree);

  int32_t GetReplayOrder() const override { return kReplayLayers; }
  ESavedSection GetSection() const override { return ESavedSection::kLayerHistory; }
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;
  void Replay(const CReplayOptions& options) override;

  // The top-level names a slot listed, for the next replay.
  void SetSavedTopNames(std::optional<std::vector<std::string>> names) {
    m_top_names = std::move(names);
  }

 private:
  IEngineContext& m_engine;
  std::shared_ptr<CLayerTree> m_tree;
  // The history read from a slot, until it is replayed.
  bool m_read = false;
  CLayerHistory::Map m_pending;
  std::optional<std::vector<std::string>> m_top_names;
};

class CLayerNamesSavedPart final : public ISavedPart {
 public:
  CLayerNamesSavedPart(std::shared_ptr<CLayerTree> tree, std::shared_ptr<CLayerSavedPart> layers)
      : m_tree(std::move(tree)), m_layers(std::move(layers)) {}

  int32_t GetReplayOrder() const override { return kReplayLayers; }
  ESavedSection GetSection() const override { return ESavedSection::kLayerNames; }
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;

 private:
  std::shared_ptr<CLayerTree> m_tree;
  std::shared_ptr<CLayerSavedPart> m_layers;
};

}  // namespace velmora
