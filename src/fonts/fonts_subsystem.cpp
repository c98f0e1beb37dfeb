/*
 * Connects fonts to the engine: Attach chooses the image loader, sets the glyph cache budget,
 * installs a font-substitution logger on the system font catalog and publishes a CFontCacheService
 * in the engine services. The service restores and saves the process-wide glyph cache and lists
 * the installed Japanese families. CreateRenderer uses the files, loaders and encoding that Attach
 * stored, so it is meant to run after Attach. The destructor removes the logger only if Attach
 * installed it.
 */
#include "fonts/fonts_subsystem.h"

#include "engine/engine_services.h"
#include "fonts/font_cache_folder.h"
#include "fonts/font_renderer.h"
#include "fonts/system_font_catalog.h"
#include "graphics/graphics_subsystem.h"
#include "graphics/image_loaders.h"
#include "graphics/png.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// A UTF-8 text in the script encoding, for log arguments.
std::string InEncoding(const std::string& utf8, int32_t encoding) {
  // Shift_JIS and EUC-JP scripts get the text converted; any other encoding gets the UTF-8
  // unchanged.
  if (encoding == kEncodingShiftJis) return Utf8ToShiftJis(utf8);
  if (encoding == kEncodingEucJp) return ConvertEncoding(utf8, "utf8", "euc");
  return utf8;
}

}  // namespace

// --- CFontCacheService ---------------------------------------------------------

CFontCacheService::CFontCacheService(std::shared_ptr<CFileFactory> files,
                                     std::shared_ptr<IImageLoader> images, SurfaceFactory surfaces,
                                     int32_t encoding)
    : m_files(std::move(files)),
      m_images(std::move(images)),
      m_surfaces(std::move(surfaces)),
      m_encoding(encoding) {}

bool CFontCacheService::Restore(std::string_view folder) {
  // With no files or no image loader nothing is read, and the call returns true, as a restore that
  // returns 0 does.
  if (!m_files || !m_images) return true;
  return RestoreFontCache(CGlyphCache::Get(), folder, *m_files, *m_images, m_surfaces) == 0;
}

bool CFontCacheService::Save(std::string_view folder) {
  return SaveFontCache(CGlyphCache::Get(), folder, m_encoding);
}

// The result always holds a vector, which is empty when no installed family is flagged Japanese.
std::optional<std::vector<CFontFamily>> CFontCacheService::GetFontFamilies() {
  std::vector<CFontFamily> families;
  for (const CInstalledFamily& family : CSystemFontCatalog::Get().GetFamilies()) {
    // Each Japanese family adds two entries with the same fixed-pitch flag: its name, then the "@"
    // form.
    if (!family.japanese) continue;
    families.push_back({family.name, family.fixedPitch});
    // Every Japanese family has its vertical variant, "@" and its name.
    families.push_back({"@" + family.name, family.fixedPitch});
  }
  return families;
}

// --- CFontsSubsystem ---------------------------------------------------------

CFontsSubsystem::CFontsSubsystem(CFontsOptions options) : m_options(std::move(options)) {}

CFontsSubsystem::~CFontsSubsystem() {
  // The catalog outlives the engine this logger writes to.
  if (m_logging) CSystemFontCatalog::Get().SetSubstitutionLogger(nullptr);
}

void CFontsSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  m_files = engine.GetFiles();
  // Order of preference: the loader given in the options, then the graphics subsystem's loaders,
  // then PNG alone.
  if (!m_options.images && m_options.graphics)
    m_options.images = m_options.graphics->GetImageLoaders();
  if (!m_options.images) m_options.images = std::make_shared<CPng>();
  m_encoding = engine.GetEncoding();
  CGlyphCache::Get().SetBudget(m_options.cacheBudget);
  // The logger keeps a raw pointer to the engine, so the destructor has to unregister it before
  // the engine goes away.
  IEngineContext* context = &engine;
  CSystemFontCatalog::Get().SetSubstitutionLogger(
      [context](const std::string& requested, const std::string& family) {
        // The encoding is read each time a message is logged, not taken once when the logger is
        // installed.
        const int32_t encoding = context->GetEncoding();
        context->Log(2, "フォント「%s」の代わりに「%s」を使います",
                     InEncoding(requested, encoding).c_str(), InEncoding(family, encoding).c_str());
      });
  m_logging = true;
  // The service receives the encoding as it stands during Attach; it uses that value when saving
  // the cache.
  m_service = std::make_shared<CFontCacheService>(m_files, m_options.images, m_options.surfaces,
                                                  engine.GetEncoding());
  services.font_cache = m_service;
}

std::shared_ptr<CFontRenderer> CFontsSubsystem::CreateRenderer() const {
  auto renderer = CFontRenderer::Create(m_files, m_options.images, m_options.surfaces);
  // Character codes and face names come in the script encoding.
  renderer->SetCharset(m_encoding);
  return renderer;
}

}  // namespace velmora
