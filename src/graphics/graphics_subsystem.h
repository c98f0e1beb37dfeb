#pragma once
// CGraphicsSubsystem: attaches the image side of graphics to the engine: the
// image loaders over the data set's files, the surface manager with its
// loader thread, the surface facade that Lua scripts use, and the software
// renderer. The layer tree is given the renderer (its layer factory) and
// the image source and PNG encoder made here after Attach.

#include <memory>

#include "engine/engine_context.h"

namespace velmora {

class CImageLoaders;
class CSoftwareRenderer;
class CSurfaceImageSource;
class CSurfaceManager;

class CGraphicsSubsystem final : public IEngineSubsystem {
 public:
  // `cache_limit`: bytes of released images kept for reuse
  // (ini.SurfaceCacheSize).
  explicit CGraphicsSubsystem(int64_t cache_limit);
  ~CGraphicsSubsystem() override;

  void Attach(IEngineContext& engine, CEngineServices& services) override;

  // Null before Attach.
  const std::shared_ptr<CImageLoaders>& GetImageLoaders() const { return m_loaders; }
  const std::shared_ptr<CSurfaceManager>& GetSurfaceManager() const { return m_manager; }
  const std::shared_ptr<CSurfaceImageSource>& GetImageSource() const { return m_images; }
  const std::shared_ptr<CSoftwareRenderer>& GetRenderer() const { return m_renderer; }

 private:
  int64_t m_cacheLimit;
  std::shared_ptr<CImageLoaders> m_loaders;
  std::shared_ptr<CSurfaceManager> m_manager;
  std::shared_ptr<CSurfaceImageSource> m_images;
  std::shared_ptr<CSoftwareRenderer> m_renderer;
};

}  // namespace velmora
