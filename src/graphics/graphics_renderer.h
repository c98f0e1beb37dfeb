#pragma once
// IGraphicsRenderer: what the stage asks of a renderer: the back buffer of
// the game's logical size, render targets, copy mode, the screen copy, and
// the picture layers and surfaces of the layer tree (ILayerFactory).

#include <memory>

#include "layers/surface.h"
#include "layers/layer_factory.h"

namespace velmora {

class IGraphicsRenderer : public ILayerFactory {
 public:
  ~IGraphicsRenderer() override = default;

  // (Re)creates the back buffer of width x height pixels. True when the size
  // is empty.
  virtual bool Attach(int32_t width, int32_t height) = 0;
  // Prepares a frame; true asks the stage to fit the picture again.
  virtual bool BeginFrame() = 0;
  // Hands the finished back buffer to the window.
  virtual void Present() = 0;
  virtual int32_t GetWidth() const = 0;
  virtual int32_t GetHeight() const = 0;
  // Creates `surface` in format 1 with the back buffer's size and copies the
  // back buffer into it.
  virtual void CopyScreen(ISurface& surface) = 0;
  virtual bool GetCopyMode() const = 0;
  virtual void SetCopyMode(bool on) = 0;
};

}  // namespace velmora
