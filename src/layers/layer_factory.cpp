/*
 * Builds surfaces through a layer factory: one filled with a single colour, or a row-by-row copy
 * of another surface. Each helper returns nullptr if any step fails. The surface it returns is
 * left locked.
 */
#include "layers/layer_factory.h"

#include <cstring>

namespace velmora {

SurfacePtr MakeFilledSurface(ILayerFactory* factory, int32_t width, int32_t height,
                             int32_t format, uint32_t color) {
  if (factory == nullptr || width <= 0 || height <= 0) return nullptr;
  SurfacePtr surface = factory->CreateSurface();
  // A non-zero result from Create counts as failure.
  if (!surface || surface->Create(width, height, format, 0)) return nullptr;
  surface->Lock();
  if (surface->GetRow(0) == nullptr) return nullptr;
  surface->Fill(color);
  return surface;
}

SurfacePtr CopySurface(ILayerFactory* factory, const ISurface& from) {
  if (factory == nullptr) return nullptr;
  SurfacePtr copy = factory->CreateSurface();
  if (!copy || copy->Create(from.GetWidth(), from.GetHeight(), from.GetFormat(), 0)) {
    return nullptr;
  }
  copy->Lock();
  // Only the pixel bytes of each row are copied, for example 640 pixels at 4 bytes give 2560
  // bytes. GetRow locates each row separately.
  const size_t row_bytes = static_cast<size_t>(from.GetWidth()) * from.GetBytesPerPixel();
  for (int32_t y = 0; y < from.GetHeight(); ++y) {
    const uint8_t* in = from.GetRow(y);
    uint8_t* out = copy->GetRow(y);
    if (in == nullptr || out == nullptr) return nullptr;
    std::memcpy(out, in, row_bytes);
  }
  return copy;
}

}  // namespace velmora
