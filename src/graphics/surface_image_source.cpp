/*
 * Adapts the surface manager to the layer tree's image source. Binding, unbinding and the sharing
 * check go straight to the manager, and PNG encoding goes to CPng::Save.
 */
#include "graphics/surface_image_source.h"

#include "graphics/png.h"
#include "graphics/surface_manager.h"

namespace velmora {

CSurfaceImageSource::CSurfaceImageSource(std::shared_ptr<CSurfaceManager> manager)
    : m_manager(std::move(manager)) {}

SurfacePtr CSurfaceImageSource::Bind(std::string_view name) { return m_manager->Bind(name); }

void CSurfaceImageSource::Unbind(const SurfacePtr& surface) { m_manager->Unbind(surface); }

bool CSurfaceImageSource::IsShared(const ISurface& surface) { return m_manager->Holds(surface); }

bool CPngEncoder::EncodePng(const ISurface& surface, std::vector<uint8_t>& out) {
  return CPng::Save(surface, out);
}

}  // namespace velmora
