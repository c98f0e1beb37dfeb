#include "animation/subsystem/animation_subsystem.h"

#include "engine/engine_services.h"

namespace velmora {

void CAnimationSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  m_engine = &engine;
  services.animation = shared_from_this();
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
  const uint64_t serial = ++m_sync_serial;
  m_sync_waiting = serial;
  m_sync_done = false;
  m_engine->SetWaitReason(kWaitCondition);
  std::weak_ptr<CAnimationSubsystem> self = weak_from_this();
  return [self, serial] {
    std::shared_ptr<CAnimationSubsystem> subsystem = self.lock();
    if (!subsystem || subsystem->m_sync_waiting != serial) return;
    subsystem->m_sync_done = true;
    subsystem->ResumeIfDone();
  };
}

void CAnimationSubsystem::ResumeIfDone() {
  if (m_sync_waiting == 0 || !m_sync_done || !m_engine) return;
  if (m_engine->GetWaitReason() != kWaitCondition) return;
  m_sync_waiting = 0;
  m_sync_done = false;
  m_engine->SetWaitReason(kWaitRunning);
}

}  // namespace velmora
