#pragma once
// CAnimationSubsystem: the animation subsystem of an engine. It owns the
// tween registry, publishes it through IAnimationService so the frame loop
// advances it with the engine clock at the start of every frame, and
// registers the animation tags.

#include <memory>

#include "animation/animation_service.h"
#include "animation/tween_registry.h"
#include "engine/engine_context.h"

namespace velmora {

class CAnimationSubsystem final : public IEngineSubsystem,
                                  public IAnimationService,
                                  public std::enable_shared_from_this<CAnimationSubsystem> {
 public:
  // Attach to an engine held by a shared pointer (the facade is published
  // as this object).
  void Attach(IEngineContext& engine, CEngineServices& services) override;

  void AdvanceTweens(uint32_t now) override { m_tweens.Advance(now); }
  CTweenRegistry& GetTweens() override { return m_tweens; }

 private:
  IEngineContext* m_engine = nullptr;
  CTweenRegistry m_tweens;
};

}  // namespace velmora
