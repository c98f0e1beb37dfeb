#pragma once
// An SDL2 window. Placement, title, borderless full screen over the current
// display and the cursor are handled here, and so is showing the finished
// game picture: it is uploaded to a streaming texture and drawn scaled by the
// screen fit through SDL's renderer, so the window can be resized, maximised
// and made full screen whatever composed the picture. Where that renderer
// would be a software rasteriser, the picture goes to the window's own pixel
// buffer instead, sending only what changed.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/sdl/sdl_surface_presenter.h"
#include "platform/window.h"

union SDL_Event;
struct SDL_Renderer;
struct SDL_Texture;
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
  void Restore() override;
  void ShowCursor(bool show) override;
  bool IsCursorShown() const override;
  void SetTextInput(bool on) override;
  bool IsTextInputOn() const override;
  void SetTextInputArea(int32_t x, int32_t y, int32_t width, int32_t height) override;
  int32_t GetScreenWidth() const override;
  int32_t GetScreenHeight() const override;
  void GetDrawableSize(int32_t& width, int32_t& height) const override;
  void Present(const CFrameView& frame, const CScreenFit& fit) override;
  void SetSidePicture(const CFrameView& picture) override;

  // Reads the whole drawable area back as 0xAARRGGBB pixels (tests and
  // window screenshots); false when nothing was presented yet.
  bool ReadBack(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const;

  // How pictures reach the window; chosen before the first present.
  enum class EPresentPath {
    kAuto,      // the renderer, unless it would draw in software
    kRenderer,  // always SDL's renderer
    kSurface,   // always the window's pixel buffer
  };
  void SetPresentPath(EPresentPath path) { m_path = path; }
  bool PresentsThroughSurface() const { return m_surfacePresenter != nullptr; }
  // The window area the last present sent through the pixel buffer.
  std::optional<CSdlSurfacePresenter::CArea> GetLastSurfaceUpdate() const;

  // The backend's own window, for the renderers of this backend.
  SDL_Window* GetSdlWindow() const { return m_window; }

 private:
  // Chooses and creates the way pictures are shown on first use; false when
  // SDL cannot draw here.
  bool EnsurePresenter();
  bool UseSurface();
  static int WatchEvents(void* self, SDL_Event* event);
  // A streaming texture of that size, made anew when the size changes.
  bool EnsureTexture(SDL_Texture*& texture, int32_t& textureWidth, int32_t& textureHeight,
                     int32_t width, int32_t height);
  void DrawBars(const CScreenFit& fit, int32_t drawableWidth, int32_t drawableHeight);
  void DestroyRenderer();
  // Keeps a copy of the side picture for whichever way shows it.
  void SetSideSource(const CFrameView& picture);

  SDL_Window* m_window = nullptr;
  CWindowPlacement m_placement;
  EPresentPath m_path = EPresentPath::kAuto;
  std::unique_ptr<CSdlSurfacePresenter> m_surfacePresenter;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_frameTexture = nullptr;
  int32_t m_frameWidth = 0;
  int32_t m_frameHeight = 0;
  SDL_Texture* m_sideTexture = nullptr;
  int32_t m_sideTextureWidth = 0;
  int32_t m_sideTextureHeight = 0;
  // The side picture as last given.
  int32_t m_sideWidth = 0;
  int32_t m_sideHeight = 0;
  std::vector<uint32_t> m_sidePixels;
  bool m_sideDirty = false;
};

}  // namespace velmora
