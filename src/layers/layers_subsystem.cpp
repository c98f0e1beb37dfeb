#include "layers/layers_subsystem.h"

#include "engine/engine_services.h"

namespace velmora {

CLayersSubsystem::CLayersSubsystem(std::shared_ptr<ILayerFactory> factory,
                                   std::shared_ptr<IImageSource> images,
                                   std::shared_ptr<IImageEncoder> encoder)
    : m_tree(std::make_shared<CLayerTree>(std::move(factory), std::move(images),
                                          std::move(encoder))) {}

void CLayersSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  m_tags = std::make_unique<CLayerTags>(engine, *m_tree);
  m_tags->Register();
  if (!services.stage) services.stage = std::make_shared<CLayerStageService>(m_tree);
}

}  // namespace velmora
