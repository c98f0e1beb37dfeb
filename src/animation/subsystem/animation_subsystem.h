#pragma once
// CAnimationSubsystem: the animation subsystem of an engine. It owns the
// tween registry, publishes it through IAnimationService so the frame loop
// advances it with the engine clock at the start of every frame, keeps the
// script's wait for a tween (lytween sync), and registers the animation
// tags.

#include <cstdint>
#include <functional>
#include <memory>

#include "services/animation_service.h"
#include "animation/tween_registry.h"
#include "engine/engine_context.h"

namespace velmora {

class CAnimeTag;
class CLayerTweenTags;
class CLayersSubsystem;

class CAnimationSubsystem final : public IEngineSubsystem,
                                  public IAnimationService,
                                  public std::enable_shared_from_this<CAnimationSubsystem> {
 public:
  // With the layers subsystem (attached before this one) the animation tags
  // act on its layer tree; without it only the tween registry is offered.
  explicit CAnimationSubsystem(std::shared_ptr<CLayersSubsystem> layers = nullptr);
  // The same, for a layer tree that exists only once an earlier subsystem
  // has attached: `layers` is asked when this one attaches.
  using LayersProvider = std::function<std::shared_ptr<CLayersSubsystem>()>;
  explicit CAnimationSubsystem(LayersProvider layers);
  ~CAnimationSubsystem() override;

  // Must be held by a shared pointer: the facade published is this object.
  void Attach(IEngineContext& engine, CEngineServices& services) override;

  void AdvanceTweens(uint32_t now) override;
  CTweenRegistry& GetTweens() override { return m_tweens; }

  // Makes the script wait (reason 4) until the returned action runs, which
  // is meant as a tween's completion action. The wait ends in the frame in
  // which the action runs; when the script is then in another wait entered
  // from this one (hide, backlog), it ends when the script is back in it.
  // When the script moves on by other means, the action does nothing. No
  // wait while `replaying`; the action then does nothing.
  std::function<void()> BeginSyncWait(bool replaying);
  // Null until attached to a layer tree.
  CLayerTweenTags* GetLayerTweenTags() const { return m_layer_tween_tags.get(); }

 private:
  void ResumeIfDone();

  IEngineContext* m_engine = nullptr;
  std::shared_ptr<CLayersSubsystem> m_layers;
  LayersProvider m_layersProvider;
  // Declared before the tags, whose tweens' actions refer to them, so that
  // the registry goes last.
  CTweenRegistry m_tweens;
  std::unique_ptr<CLayerTweenTags> m_layer_tween_tags;
  std::unique_ptr<CAnimeTag> m_anime_tag;
  // The script's tween wait: its serial number (0 = none), and whether the
  // tween has ended.
  uint64_t m_sync_serial = 0;
  uint64_t m_sync_waiting = 0;
  bool m_sync_done = false;
};

}  // namespace velmora
