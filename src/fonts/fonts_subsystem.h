#pragma once
// CFontsSubsystem: the font side of the engine. It sets the glyph cache's
// budget, logs which installed font stands in for a Windows font name, and
// publishes the font facade (restoring and saving the glyph cache, the
// installed Japanese families for the var tag). Message layers get their
// glyph renderers from it.

#include <cstdint>
#include <memory>
#include <string_view>

#include "engine/engine_context.h"
#include "services/font_cache_service.h"
#include "fonts/glyph_cache.h"

namespace velmora {

class CFileFactory;
class CFontRenderer;
class CGraphicsSubsystem;
class IImageLoader;

struct CFontsOptions {
  // system.ini FONT_CACHE_SIZE in bytes; 0 or less: no budget.
  int64_t cacheBudget = 0;
  // The renderer's kind of surface (memory surfaces when empty).
  SurfaceFactory surfaces;
  // Reads glyph images of pre-rendered fonts and cache pages. When empty,
  // the image loaders of `graphics` (attached before the fonts), else PNG.
  std::shared_ptr<IImageLoader> images;
  std::shared_ptr<CGraphicsSubsystem> graphics;
};

class CFontCacheService final : public IFontCacheService {
 public:
  CFontCacheService(std::shared_ptr<CFileFactory> files, std::shared_ptr<IImageLoader> images,
                    SurfaceFactory surfaces, int32_t encoding);

  bool Restore(std::string_view folder) override;
  bool Save(std::string_view folder) override;
  std::optional<std::vector<CFontFamily>> GetFontFamilies() override;

 private:
  std::shared_ptr<CFileFactory> m_files;
  std::shared_ptr<IImageLoader> m_images;
  SurfaceFactory m_surfaces;
  int32_t m_encoding;
};

class CFontsSubsystem final : public IEngineSubsystem {
 public:
  explicit CFontsSubsystem(CFontsOptions options = {});
  ~CFontsSubsystem() override;

  void Attach(IEngineContext& engine, CEngineServices& services) override;

  // A glyph renderer for a new message layer.
  std::shared_ptr<CFontRenderer> CreateRenderer() const;
  const std::shared_ptr<CFontCacheService>& GetService() const { return m_service; }

 private:
  CFontsOptions m_options;
  std::shared_ptr<CFileFactory> m_files;
  std::shared_ptr<CFontCacheService> m_service;
  int32_t m_encoding = 0;
  bool m_logging = false;
};

}  // namespace velmora
