/*
 * Builds the image side on Attach: the loaders over the engine's files, then the surface manager,
 * which gets its surfaces from the renderer and logs failed loads through the engine, is started,
 * and the image source and surface facade are made over it.
 */
#include "graphics/graphics_subsystem.h"

#include "engine/engine_services.h"
#include "graphics/image_loaders.h"
#include "graphics/software_renderer.h"
#include "graphics/surface_image_source.h"
#include "graphics/surface_manager.h"
#include "graphics/surface_manager_service.h"

namespace velmora {

CGraphicsSubsystem::CGraphicsSubsystem(int64_t cache_limit)
    : m_cacheLimit(cache_limit), m_renderer(std::make_shared<CSoftwareRenderer>()) {}

CGraphicsSubsystem::~CGraphicsSubsystem() {
  if (m_manager) m_manager->Stop();
}

void CGraphicsSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  m_loaders = std::make_shared<CImageLoaders>(engine.GetFiles());
  // Weak, so the manager's factory does not keep the renderer alive; once the renderer is gone,
  // plain surfaces are made instead.
  std::weak_ptr<CSoftwareRenderer> renderer = m_renderer;
  m_manager = std::make_shared<CSurfaceManager>(m_loaders, m_cacheLimit, [renderer] {
    auto alive = renderer.lock();
    return alive ? alive->CreateSurface() : std::make_shared<CSurface>();
  });
  m_images = std::make_shared<CSurfaceImageSource>(m_manager);
  m_manager->SetFailureLog([&engine](const std::string& name, const std::string& reason) {
    engine.Log(2, "画像ファイルを読み込めません: %s (%s)", name.c_str(), reason.c_str());
  });
  m_manager->Start();
  services.surfaces = std::make_shared<CSurfaceService>(m_manager, engine.GetFiles());
}

}  // namespace velmora
