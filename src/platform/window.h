#pragma once
// One top-level native window as the engine sees it: its placement on the
// desktop, its client size, its title, full screen and the mouse cursor. It
// knows nothing of the engine, the renderer or the frame loop: it shows the
// finished game picture it is handed, placed by the screen fit, and its events
// arrive through IEventSource.

#include <cstdint>
#include <string>

#include "platform/screen_fit.h"

namespace velmora {

// A coordinate of this value asks for the window to be centred on that axis.
inline constexpr int32_t kWindowCentred = 0x7FFFFFFF;

struct CWindowPlacement {
  int32_t x = kWindowCentred;
  int32_t y = kWindowCentred;
  int32_t clientWidth = 800;
  int32_t clientHeight = 600;
  // No caption and no border.
  bool frameless = false;
  // A sizing border and a maximise box.
  bool resizable = false;
};

// A finished picture: 32-bit pixels, 0xAARRGGBB in the machine's
// little-endian order, rows without padding.
struct CFrameView {
  const uint32_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  bool empty() const { return !pixels || width <= 0 || height <= 0; }
};

class IWindow {
 public:
  virtual ~IWindow() = default;

  // Opens the window with the given title (UTF-8); true on failure. A window
  // whose outer size does not fit in the usable desktop is made as large as
  // fits with the same aspect ratio and centred there; GetPlacement and
  // GetDrawableSize tell the size it got, and the picture is scaled into it
  // by the screen fit.
  virtual bool Create(const CWindowPlacement& placement, const std::string& title) = 0;
  virtual void Destroy() = 0;
  virtual bool IsOpen() const = 0;

  // Moves and resizes an open window and changes its frame.
  virtual void SetPlacement(const CWindowPlacement& placement) = 0;
  virtual CWindowPlacement GetPlacement() const = 0;
  virtual void SetTitle(const std::string& title) = 0;

  // Borderless full screen over the monitor the window is on.
  virtual void SetFullScreen(bool fullScreen) = 0;
  virtual bool IsFullScreen() const = 0;
  // Minimises the window, or restores it when it is minimised.
  virtual void ToggleMinimized() = 0;
  virtual bool IsMinimized() const = 0;
  // Brings a maximised or minimised window back to its normal size.
  virtual void Restore() = 0;

  virtual void ShowCursor(bool show) = 0;
  virtual bool IsCursorShown() const = 0;

  // Text input through the desktop's input method, on while a text entry
  // has the focus (typed text and compositions arrive as events); a new
  // window has it off, so keys in the game never start a composition.
  virtual void SetTextInput(bool on) = 0;
  virtual bool IsTextInputOn() const = 0;
  // Where the text goes, in window pixels: the input method shows its
  // candidate list beside it.
  virtual void SetTextInputArea(int32_t x, int32_t y, int32_t width, int32_t height) = 0;

  // The size of the area pictures are drawn into, in pixels; on a
  // high-density display it is larger than the client size.
  virtual void GetDrawableSize(int32_t& width, int32_t& height) const = 0;
  // Shows the game picture placed by `fit` (computed for the drawable size);
  // the rest of the window shows the side picture tiled from the top-left
  // corner of each bar, or black.
  virtual void Present(const CFrameView& frame, const CScreenFit& fit) = 0;
  // The picture tiled over the bars; an empty view gives black bars. The
  // pixels are copied.
  virtual void SetSidePicture(const CFrameView& picture) = 0;

  // Size of the desktop the window is (or would be) on.
  virtual int32_t GetScreenWidth() const = 0;
  virtual int32_t GetScreenHeight() const = 0;
};

}  // namespace velmora
