#pragma once
// CAnimationSavedPart: the frame animations' part of a save slot. The
// layers' history rebuilds every animation from its first frame; this part
// keeps where each one stood, by layer path: the milliseconds into its
// cycle (key 66) and the cycles it had left (67). A restore puts each
// rebuilt animation back at that point, so the restored picture shows the
// frame that was on screen.

#include <map>
#include <memory>
#include <string>

#include "services/saved_part.h"

namespace velmora {

class CLayerTree;
class IEngineContext;

class CAnimationSavedPart final : public ISavedPart {
 public:
  CAnimationSavedPart(IEngineContext& engine, std::shared_ptr<CLayerTree> tree)
      : m_engine(engine), m_tree(std::move(tree)) {}

  // After the layers, which rebuild the animations.
  int32_t GetReplayOrder() const override { return kReplayTweens; }
  ESavedSection GetSection() const override { return ESavedSection::kAnimation; }
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;
  void Replay(const CReplayOptions& options) override;

 private:
  IEngineContext& m_engine;
  std::shared_ptr<CLayerTree> m_tree;
  std::map<std::string, std::string> m_elapsed;
  std::map<std::string, std::string> m_loops;
};

}  // namespace velmora
