/*
 * Wires the animation subsystem into an engine and keeps the script's wait for a tween. Attach
 * publishes the subsystem and resolves a lazily provided layers subsystem. Only when layers with
 * tags exist does it create and register the tween and anime tags and add the saved part.
 * BeginSyncWait hands out a completion action tied to a serial number; both that action and
 * AdvanceTweens end the wait through ResumeIfDone.
 */
#include "animation/subsystem/animation_subsystem.h"

#include "animation/subsystem/animation_saved_part.h"
#include "animation/subsystem/anime_tag.h"
#include "animation/subsystem/layer_tween_tags.h"
#include "engine/engine_services.h"
#include "layers/layers_subsystem.h"

namespace velmora {

CAnimationSubsystem::CAnimationSubsystem(std::shared_ptr<CLayersSubsystem> layers)
    : m_layers(std::move(layers)) {}

CAnimationSubsystem::CAnimationSubsystem(LayersProvider layers)
    : m_layersProvider(std::move(layers)) {}

CAnimationSubsystem::~CAnimationSubsystem() {
  // The tweens' actions refer to the tags: they go first.
  m_tweens.Clear();
}

void CAnimationSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  m_engine = &engine;
  services.animation = shared_from_this();
  // The provider is asked only when no layers were given directly; a null result leaves only the
  // registry offered.
  if (!m_layers && m_layersProvider) m_layers = m_layersProvider();
  if (!m_layers || !m_layers->GetTags()) return;
  CLayerTree& tree = *m_layers->GetTree();
  m_layer_tween_tags = std::make_unique<CLayerTweenTags>(engine, *this, tree, *m_layers->GetTags());
  m_layer_tween_tags->Register();
  m_anime_tag = std::make_unique<CAnimeTag>(engine, tree, *m_layers->GetTags());
  m_anime_tag->Register();
  services.saved_parts.push_back(
      std::make_shared<CAnimationSavedPart>(engine, m_layers->GetTree(), shared_from_this()));
}

void CAnimationSubsystem::AdvanceTweens(uint32_t now) {
  // A tween wait whose script runs again was ended by something else (an
  // event handler, Lua): forget it, so that it cannot end a later wait.
  if (m_sync_waiting != 0 && m_engine && m_engine->GetWaitReason() == kWaitRunning) {
    m_sync_waiting = 0;
  }
  m_tweens.Advance(now);
  ResumeIfDone();
}

std::function<void()> CAnimationSubsystem::BeginSyncWait(bool replaying) {
  if (replaying || !m_engine) return [] {};
  // Each wait gets a fresh serial, so an action from an abandoned earlier wait finds
  // m_sync_waiting changed and does nothing.
  const uint64_t serial = ++m_sync_serial;
  m_sync_waiting = serial;
  m_sync_done = false;
  m_engine->SetWaitReason(kWaitCondition);
  std::weak_ptr<CAnimationSubsystem> self = weak_from_this();
  // A weak pointer, so an action that outlives the subsystem does nothing instead of touching a
  // destroyed object.
  return [self, serial] {
    std::shared_ptr<CAnimationSubsystem> subsystem = self.lock();
    if (!subsystem || subsystem->m_sync_waiting != serial) return;
    subsystem->m_sync_done = true;
    subsystem->ResumeIfDone();
  };
}

void CAnimationSubsystem::ResumeIfDone() {
  if (m_sync_waiting == 0 || !m_sync_done || !m_engine) return;
  // While the script is in another wait, m_sync_done stays set and AdvanceTweens retries every
  // frame until the script is back in this one.
  if (m_engine->GetWaitReason() != kWaitCondition) return;
  m_sync_waiting = 0;
  m_sync_done = false;
  m_engine->SetWaitReason(kWaitRunning);
}

}  // namespace velmora
