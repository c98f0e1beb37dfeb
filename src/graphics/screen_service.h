#pragma once
// IScreenService: what the game window asks of the stage around each engine
// update: draw and present the frame, take a new window size into account,
// redraw after the window was uncovered, and the finished picture (the
// headless runner's screenshots). It knows frames and windows, not layers or
// scripts.

#include "layers/surface.h"
#include "platform/screen_fit.h"

namespace velmora {

class IScreenService {
 public:
  virtual ~IScreenService() = default;

  // Draws and presents one frame; false when draw-on-change left it alone.
  virtual bool RenderFrame() = 0;
  // The window's size changed: fit the game picture again.
  virtual void ApplyWindowSize() = 0;
  // The next frame is drawn whatever changed.
  virtual void RequestRedraw() = 0;
  // The last finished picture, at the game's size (format 1).
  virtual const CSurface& GetFrame() const = 0;
  // How the game picture sits in the window now.
  virtual const CScreenFit& GetFit() const = 0;
};

}  // namespace velmora
