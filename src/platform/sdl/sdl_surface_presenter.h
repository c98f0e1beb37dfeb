#pragma once
// Shows the game picture through the window's own pixel buffer (on X11 a
// shared-memory image), without a GPU renderer. Used where SDL's renderer
// would only be a software rasteriser: there, drawing a textured quad over
// the whole window for every frame costs far more than the frame itself.
//
// At a one-to-one fit only what changed since the last present is copied and
// sent to the display, so a blinking click-wait glyph costs a few rows, not
// the window. Any other fit is stretched in software and sent whole.

#include <cstdint>
#include <vector>

#include "platform/window.h"

struct SDL_Rect;
struct SDL_Surface;
struct SDL_Window;

namespace velmora {

class CSdlSurfacePresenter {
 public:
  CSdlSurfacePresenter() = default;
  CSdlSurfacePresenter(const CSdlSurfacePresenter&) = delete;
  CSdlSurfacePresenter& operator=(const CSdlSurfacePresenter&) = delete;

  // False when the window has no pixel buffer to draw into.
  bool Attach(SDL_Window* window);

  void Present(const CFrameView& frame, const CScreenFit& fit);
  // The next present sends the whole window: it was uncovered, resized, or
  // its bars changed.
  void Invalidate() { m_whole = true; }
  void SetSidePicture(const std::vector<uint32_t>& pixels, int32_t width, int32_t height);

  // The window's size in pixels.
  bool GetSize(int32_t& width, int32_t& height) const;
  bool ReadBack(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const;

  // The window area sent by the last present; empty when nothing changed.
  struct CArea {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const CArea&) const = default;
  };
  CArea GetLastUpdate() const { return m_lastUpdate; }

 private:
  // Copies the changed rows of a one-to-one picture; false when the layout
  // differs from the last present and the whole window must be drawn.
  bool CopyChanges(SDL_Surface* target, const CFrameView& frame, int32_t left, int32_t top);
  void DrawWhole(SDL_Surface* target, const CFrameView& frame, const CScreenFit& fit);
  void DrawBars(SDL_Surface* target, const CScreenFit& fit);

  SDL_Window* m_window = nullptr;
  bool m_whole = true;
  // The layout of the last present: a change sends the whole window.
  SDL_Surface* m_lastTarget = nullptr;
  int32_t m_lastTargetWidth = 0;
  int32_t m_lastTargetHeight = 0;
  int32_t m_lastFrameWidth = 0;
  int32_t m_lastFrameHeight = 0;
  CScreenFit m_lastFit;
  CArea m_lastUpdate;
  std::vector<uint32_t> m_sidePixels;
  int32_t m_sideWidth = 0;
  int32_t m_sideHeight = 0;
};

}  // namespace velmora
