#pragma once
// An SDL2 window. Placement, title, borderless full screen over the current
// display and the cursor are handled here; drawing belongs to the renderers.

#include <cstdint>

#include "platform/window.h"

struct SDL_Window;

namespace velmora {

class CSdlWindow final : public IWindow {
 public:
  CSdlWindow() = default;
  ~CSdlWindow() override;
  CSdlWindow(const CSdlWindow&) = delete;
  CSdlWindow& operator=(const CSdlWindow&) = delete;

  bool Create(const CWindowPlacement& placement, const std::string& title) override;
  void Destroy() override;
  bool IsOpen() const override;
  void SetPlacement(const CWindowPlacement& placement) override;
  CWindowPlacement GetPlacement() const override;
  void SetTitle(const std::string& title) override;
  void SetFullScreen(bool fullScreen) override;
  bool IsFullScreen() const override;
  void ToggleMinimized() override;
  bool IsMinimized() const override;
  void ShowCursor(bool show) override;
  bool IsCursorShown() const override;
  int32_t GetScreenWidth() const override;
  int32_t GetScreenHeight() const override;

  // The backend's own window, for the renderers of this backend.
  SDL_Window* GetSdlWindow() const { return m_window; }

 private:
  SDL_Window* m_window = nullptr;
  CWindowPlacement m_placement;
};

}  // namespace velmora
