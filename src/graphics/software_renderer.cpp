#include "graphics/software_renderer.h"

#include <cstring>

#include "graphics/layer.h"

namespace velmora {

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
  if (surface.Create(GetWidth(), GetHeight(), kFormatOpaque, 0)) return;
  for (int32_t y = 0; y < GetHeight(); ++y) {
    std::memcpy(surface.GetRow(y), m_backBuffer->GetRow(y), static_cast<size_t>(surface.GetPitch()));
  }
}

SurfacePtr CSoftwareRenderer::CreateSurface() { return std::make_shared<CSurface>(); }

LayerPtr CSoftwareRenderer::CreateLayer() { return std::make_shared<CLayer>(this); }

SurfacePtr CSoftwareRenderer::CreateFilledSurface(int32_t width, int32_t height, int32_t format,
                                                  uint32_t color) {
  auto surface = std::make_shared<CSurface>();
  if (surface->Create(width, height, format, 0)) return nullptr;
  surface->Fill(color);
  return surface;
}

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
  if (GetTarget().GetWidth() != width || GetTarget().GetHeight() != height) ++m_targetGeneration;
}

CSurfaceInfo CSoftwareRenderer::DescribeSurface(const ISurface& surface) {
  return {surface.GetWidth(), surface.GetHeight(), surface.GetFormat()};
}

SurfacePtr CSoftwareRenderer::CopySurface(const ISurface& surface) {
  auto copy = std::make_shared<CSurface>();
  if (copy->Create(surface.GetWidth(), surface.GetHeight(), surface.GetFormat(), 0)) return nullptr;
  for (int32_t y = 0; y < surface.GetHeight(); ++y) {
    const uint8_t* row = surface.GetRow(y);
    if (row != nullptr) std::memcpy(copy->GetRow(y), row, static_cast<size_t>(copy->GetPitch()));
  }
  return copy;
}

bool CSoftwareRenderer::LockPixels(ISurface& surface, CPixelView& view) {
  surface.Lock();
  uint8_t* row = surface.GetRow(0);
  if (row == nullptr) return false;
  view.pixels = row;
  view.width = surface.GetWidth();
  view.height = surface.GetHeight();
  view.pitch = surface.GetPitch();
  view.format = surface.GetFormat();
  return true;
}

}  // namespace velmora
