#include "graphics/graphics_subsystem.h"

#include "engine/engine_services.h"
#include "graphics/image_loaders.h"
#include "graphics/surface_manager.h"
#include "graphics/surface_service.h"

namespace velmora {

CGraphicsSubsystem::CGraphicsSubsystem(int64_t cache_limit) : m_cacheLimit(cache_limit) {}

CGraphicsSubsystem::~CGraphicsSubsystem() {
  if (m_manager) m_manager->Stop();
}

void CGraphicsSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  m_loaders = std::make_shared<CImageLoaders>(engine.GetFiles());
  m_manager = std::make_shared<CSurfaceManager>(m_loaders, m_cacheLimit);
  m_manager->SetFailureLog([&engine](const std::string& name, const std::string& reason) {
    engine.Log(2, "画像ファイルを読み込めません: %s (%s)", name.c_str(), reason.c_str());
  });
  m_manager->Start();
  services.surfaces = std::make_shared<CSurfaceService>(m_manager, engine.GetFiles());
}

}  // namespace velmora
