#pragma once
// CAnimationSavedPart: the frame animations' part of a save slot. The
// layers' history rebuilds every animation from its first frame; this part
// keeps where each one stood, by layer path: the milliseconds into its
// cycle (key 66) and the cycles it had left (67). A restore puts each
// rebuilt animation back at that point, so the restored picture shows the
// frame that was on screen.
// The same holds for the endless tweens the history starts again: where
// each running tween stood (its run's start relative to the clock, the
// loops and reversals left, its direction), by layer path for the layers of
// the tree (75) and by name for the top-level layers (76), in the order the
// tweens were made.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "services/saved_part.h"

namespace velmora {

class CAnimationSubsystem;
class CLayerTree;
class IEngineContext;

class CAnimationSavedPart final : public ISavedPart {
 public:
  CAnimationSavedPart(IEngineContext& engine, std::shared_ptr<CLayerTree> tree,
                      std::shared_ptr<CAnimationSubsystem> animation)
      : m_engine(engine), m_tree(std::move(tree)), m_animation(std::move(animation)) {}

  // After the layers, which rebuild the animations.
  int32_t GetReplayOrder() const override { return kReplayTweens; }
  ESavedSection GetSection() const override { return ESavedSection::kAnimation; }
  void Serialize(CSerializer& serializer) const override;
  void Deserialize(CSerializer& serializer) override;
  void Replay(const CReplayOptions& options) override;

 private:
  // The live tweens of a tree layer or of a top-level layer, oldest first.
  std::vector<int32_t> TweensOf(const std::string& path, bool named) const;
  void RestoreTweens(const std::map<std::string, std::string>& saved, bool named, uint32_t now);

  IEngineContext& m_engine;
  std::shared_ptr<CLayerTree> m_tree;
  std::shared_ptr<CAnimationSubsystem> m_animation;
  std::map<std::string, std::string> m_elapsed;
  std::map<std::string, std::string> m_loops;
  std::map<std::string, std::string> m_tweens;
  std::map<std::string, std::string> m_named_tweens;
};

}  // namespace velmora
