/*
 * Runs the software renderer's frame surfaces. Attach sizes and clears the back buffer, and
 * Present passes it to the presenter. SetRenderTarget redirects drawing to an off-screen surface.
 * Each change of the drawn surface's size bumps m_targetGeneration, which tells layers their
 * prepared images are stale.
 */
#include "graphics/software_renderer.h"

#include <cstring>

#include "graphics/software_layer.h"

namespace velmora {

// Answers true, leaving the buffer untouched, for a size under 1 or when Create answers true.
// Otherwise it answers false with a cleared buffer.
bool CSoftwareRenderer::Attach(int32_t width, int32_t height) {
  if (width < 1 || height < 1) return true;
  if (m_backBuffer->Create(width, height, kFormatOpaque, kSurfaceRenderTarget)) return true;
  m_backBuffer->Clear();
  ++m_targetGeneration;
  return false;
}

void CSoftwareRenderer::Present() {
  if (m_presenter) m_presenter(*m_backBuffer);
}

void CSoftwareRenderer::CopyScreen(ISurface& surface) {
  // The copy is opaque and at the back buffer's size. When Create answers true the surface is left
  // as it was.
  if (surface.Create(GetWidth(), GetHeight(), kFormatOpaque, 0)) return;
  for (int32_t y = 0; y < GetHeight(); ++y) {
    std::memcpy(surface.GetRow(y), m_backBuffer->GetRow(y), static_cast<size_t>(surface.GetPitch()));
  }
}

SurfacePtr CSoftwareRenderer::CreateSurface() { return std::make_shared<CSurface>(); }

LayerPtr CSoftwareRenderer::CreateLayer() { return std::make_shared<CLayer>(this); }

SurfacePtr CSoftwareRenderer::CreateRenderTarget(int32_t width, int32_t height, int32_t format) {
  auto surface = std::make_shared<CSurface>();
  if (surface->Create(width, height, format, kSurfaceRenderTarget)) return nullptr;
  surface->Clear();
  return surface;
}

void CSoftwareRenderer::SetRenderTarget(SurfacePtr target) {
  const ISurface& before = GetTarget();
  const int32_t width = before.GetWidth(), height = before.GetHeight();
  m_target = std::move(target);
  // Switching between surfaces of equal size, or to null for the back buffer, keeps the generation
  // and therefore the prepared images.
  if (GetTarget().GetWidth() != width || GetTarget().GetHeight() != height) ++m_targetGeneration;
}

}  // namespace velmora
