#pragma once
// ILayerFactory: what the layer tree asks of the renderer: new picture
// layers, new surfaces (memory or texture surfaces, whichever the renderer
// draws from) and the render target that off-screen layer sets draw into.
// The renderers implement it; the layer tree never sees their types.
//
// IImageSource: where layers get their images by name (the surface
// manager): every Bind that returns an image is matched by one Unbind.

#include <cstdint>
#include <memory>
#include <string_view>

#include "layers/surface.h"
#include "layers/layer.h"

namespace velmora {

class ILayerFactory {
 public:
  virtual ~ILayerFactory() = default;

  // A new, empty picture layer bound to this renderer.
  virtual LayerPtr CreateLayer() = 0;
  // A new surface without pixels (Create gives it its size and format).
  virtual SurfacePtr CreateSurface() = 0;
  // The current render target (nullptr: the back buffer) and changing it.
  virtual SurfacePtr GetRenderTarget() = 0;
  virtual void SetRenderTarget(SurfacePtr target) = 0;
  // Clears the current render target.
  virtual void ClearTarget() = 0;
};

class IImageSource {
 public:
  virtual ~IImageSource() = default;

  // The image of that name from the data set; nullptr when it cannot be
  // read.
  virtual SurfacePtr Bind(std::string_view name) = 0;
  virtual void Unbind(const SurfacePtr& surface) = 0;
  // Whether the surface is held by the image cache (shared with others).
  virtual bool IsShared(const ISurface& surface) = 0;
};

// A new surface from `factory` of the given size and format with every
// pixel `color`; nullptr when it cannot be made (no factory, a size of 0 or
// beyond the per-surface pixel budget).
SurfacePtr MakeFilledSurface(ILayerFactory* factory, int32_t width, int32_t height,
                             int32_t format, uint32_t color);
// A private copy of `surface` made through `factory`; nullptr on failure.
SurfacePtr CopySurface(ILayerFactory* factory, const ISurface& surface);

}  // namespace velmora
