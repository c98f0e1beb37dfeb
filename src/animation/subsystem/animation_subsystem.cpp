#include "animation/subsystem/animation_subsystem.h"

#include "engine/engine_services.h"

namespace velmora {

void CAnimationSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  m_engine = &engine;
  services.animation = shared_from_this();
}

}  // namespace velmora
