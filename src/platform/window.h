#pragma once
// One top-level native window as the engine sees it: its placement on the
// desktop, its client size, its title, full screen and the mouse cursor. It
// knows nothing of the engine, the renderer or the frame loop; drawing into it
// belongs to the renderers, and its events arrive through IEventSource.

#include <cstdint>
#include <string>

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

class IWindow {
 public:
  virtual ~IWindow() = default;

  // Opens the window with the given title (UTF-8); true on failure, also when
  // the outer size does not fit on the desktop.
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

  virtual void ShowCursor(bool show) = 0;
  virtual bool IsCursorShown() const = 0;

  // Size of the desktop the window is (or would be) on.
  virtual int32_t GetScreenWidth() const = 0;
  virtual int32_t GetScreenHeight() const = 0;
};

}  // namespace velmora
