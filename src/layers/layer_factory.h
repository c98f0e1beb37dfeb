#pragma once
// ILayerFactory: what the layer tree asks of the renderer: new picture
// layers, surfaces and off-screen render targets. The renderers implement
// it; the layer tree never sees their types.
//
// IImageSource: where layers get their images by name (the surface
// manager): every Bind that returns an image is matched by one Unbind.

#include <cstdint>
#include <memory>
#include <string_view>

#include "layers/layer.h"

namespace velmora {

// Surface pixel formats: 0 one grey byte, 1 opaque B,G,R,X, 2 B,G,R,A.
enum ESurfaceFormat : int32_t {
  kSurfaceGrey = 0,
  kSurfaceOpaque = 1,
  kSurfaceAlpha = 2,
};

struct CSurfaceInfo {
  int32_t width = 0;
  int32_t height = 0;
  int32_t format = kSurfaceAlpha;
};

// A surface's pixels, addressable while the view is used: rows top to
// bottom, `pitch` bytes apart, 1 byte per pixel in format 0, else 4
// (B, G, R, A).
struct CPixelView {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t pitch = 0;
  int32_t format = kSurfaceAlpha;
};

class ILayerFactory {
 public:
  virtual ~ILayerFactory() = default;

  // A new, empty picture layer bound to this renderer.
  virtual LayerPtr CreateLayer() = 0;
  // A new surface of the given size and format with every pixel `color`
  // (0xAARRGGBB); nullptr when it cannot be made.
  virtual SurfacePtr CreateFilledSurface(int32_t width, int32_t height, int32_t format,
                                         uint32_t color) = 0;
  // A new cleared off-screen render target; nullptr when it cannot be made.
  virtual SurfacePtr CreateRenderTarget(int32_t width, int32_t height, int32_t format) = 0;
  // The current render target (nullptr: the screen) and changing it.
  virtual SurfacePtr GetRenderTarget() = 0;
  virtual void SetRenderTarget(SurfacePtr target) = 0;
  virtual void ClearTarget() = 0;

  virtual CSurfaceInfo DescribeSurface(const ISurface& surface) = 0;
  // A private copy of the surface's pixels in a new surface.
  virtual SurfacePtr CopySurface(const ISurface& surface) = 0;
  // Makes the pixels addressable; false when the surface has none.
  virtual bool LockPixels(ISurface& surface, CPixelView& view) = 0;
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

}  // namespace velmora
