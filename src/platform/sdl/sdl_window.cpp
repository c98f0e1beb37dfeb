/*
 * Implements the SDL2 window: creating it fitted to the usable area of the first display,
 * placement, full screen, cursor and text input, and showing finished pictures. Present first
 * calls EnsurePresenter, which on first use settles on either an SDL renderer or a
 * CSdlSurfacePresenter that writes into the window's own buffer, and each later present goes
 * through whichever of the two exists. The side picture is copied into m_sidePixels so either path
 * can show it; on the renderer path it is uploaded to m_sideTexture only while m_sideDirty is set.
 * DestroyRenderer releases textures before the renderer, and Destroy removes the event watch
 * before the window.
 */
#include "platform/sdl/sdl_window.h"

#include <SDL.h>

#include <optional>
#include <string_view>

namespace velmora {

namespace {

// True when the renderer draws on the CPU: SDL's own software renderer, or
// OpenGL on a software rasteriser (as on a machine without a GPU driver or a
// virtual display).
bool DrawsInSoftware(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  // A renderer whose info cannot be read, or which lacks the accelerated flag, counts as drawing
  // in software.
  if (SDL_GetRendererInfo(renderer, &info) != 0) return true;
  if (!(info.flags & SDL_RENDERER_ACCELERATED)) return true;
  // Only renderers whose name starts with opengl (which includes opengles2) and that have a
  // current GL context are probed further; any other accelerated renderer counts as hardware.
  if (std::string_view(info.name).substr(0, 6) != "opengl" || !SDL_GL_GetCurrentContext()) {
    return false;
  }
  using GetString = const unsigned char* (*)(unsigned int);
  constexpr unsigned int kGlRenderer = 0x1F01;
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  // A missing glGetString entry point or a null renderer string leaves the renderer counted as
  // hardware.
  const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
  if (!name) return false;
  const std::string_view renderer_name(reinterpret_cast<const char*>(name));
  // A substring match, so a renderer string that merely contains one of these names, with other
  // details around it, counts as software.
  for (const std::string_view software : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"}) {
    if (renderer_name.find(software) != std::string_view::npos) return true;
  }
  return false;
}

int ToSdlPosition(int32_t coordinate) {
  // kWindowCentred becomes SDL's centred position; any other value passes through unchanged as a
  // screen coordinate.
  return coordinate == kWindowCentred ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : coordinate;
}

}  // namespace

CSdlWindow::~CSdlWindow() { Destroy(); }

// True on failure and false on success, as IWindow requires; a window from an earlier Create is
// destroyed first, and a zero or negative client size fails before SDL is asked for anything.
bool CSdlWindow::Create(const CWindowPlacement& placement, const std::string& title) {
  Destroy();
  if (placement.clientWidth <= 0 || placement.clientHeight <= 0) return true;
  // The usable part of the first display (centred windows go there), without
  // panels and docks; the frame is not known before the window exists.
  SDL_Rect usable{};
  // The full bounds of display 0 stand in when its usable bounds cannot be read; Create fails only
  // when both queries fail.
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0 && SDL_GetDisplayBounds(0, &usable) != 0) {
    return true;
  }
  const CDesktopArea area{usable.x, usable.y, usable.w, usable.h};
  const std::optional<CWindowFit> fit =
      FitWindowToDesktop(area, {}, placement.clientWidth, placement.clientHeight);
  if (!fit) return true;
  CWindowPlacement fitted = placement;
  // Position and size change only when the first fit had to shrink; otherwise the requested
  // coordinates, kWindowCentred included, are kept.
  if (fit->shrunk) {
    fitted.x = fit->x;
    fitted.y = fit->y;
    fitted.clientWidth = fit->width;
    fitted.clientHeight = fit->height;
  }
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (placement.frameless) flags |= SDL_WINDOW_BORDERLESS;
  if (placement.resizable) flags |= SDL_WINDOW_RESIZABLE;
  m_window = SDL_CreateWindow(title.c_str(), ToSdlPosition(fitted.x), ToSdlPosition(fitted.y),
                              fitted.clientWidth, fitted.clientHeight, flags);
  if (!m_window) return true;
  // Once the window manager has framed the window, the frame counts too: a
  // window whose frame would reach past the usable area is made smaller.
  int top = 0, left = 0, bottom = 0, right = 0;
  // A frameless window, a failed border query or borders that are all zero skip the second fit.
  if (!placement.frameless &&
      SDL_GetWindowBordersSize(m_window, &top, &left, &bottom, &right) == 0 &&
      (top | left | bottom | right) != 0) {
    // The framed fit starts again from the requested client size, not from the already shrunk one,
    // so the window is not shrunk twice.
    const std::optional<CWindowFit> framed = FitWindowToDesktop(
        area, {left, top, right, bottom}, placement.clientWidth, placement.clientHeight);
    // Example: a request that fits unframed but whose title bar pushes it past the usable height
    // is not shrunk by the first fit, is shrunk here, and is then resized and moved.
    if (framed && framed->shrunk &&
        (framed->width != fitted.clientWidth || framed->height != fitted.clientHeight)) {
      fitted.x = framed->x;
      fitted.y = framed->y;
      fitted.clientWidth = framed->width;
      fitted.clientHeight = framed->height;
      SDL_SetWindowSize(m_window, fitted.clientWidth, fitted.clientHeight);
      SDL_SetWindowPosition(m_window, fitted.x, fitted.y);
    }
  }
  m_placement = fitted;
  // The watch receives this as its data, so it must be removed, as Destroy does, before the object
  // goes away.
  SDL_AddEventWatch(&CSdlWindow::WatchEvents, this);
  // SDL starts with text input on; the game's keys must not reach an input
  // method until an entry asks for it.
  SDL_StopTextInput();
  return false;
}

int CSdlWindow::WatchEvents(void* self, SDL_Event* event) {
  auto* window = static_cast<CSdlWindow*>(self);
  // The renderer path redraws the whole window on each present, so only the surface presenter
  // needs telling.
  if (event->type != SDL_WINDOWEVENT || !window->m_surfacePresenter || !window->m_window ||
      event->window.windowID != SDL_GetWindowID(window->m_window)) {
    return 0;
  }
  switch (event->window.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_RESTORED:
      // The display lost what was sent before; the next present sends all.
      window->m_surfacePresenter->Invalidate();
      break;
    default:
      break;
  }
  return 0;
}

// The watch is removed before SDL_DestroyWindow because the callback reads m_window and
// m_surfacePresenter.
void CSdlWindow::Destroy() {
  DestroyRenderer();
  if (!m_window) return;
  SDL_DelEventWatch(&CSdlWindow::WatchEvents, this);
  SDL_DestroyWindow(m_window);
  m_window = nullptr;
}

bool CSdlWindow::IsOpen() const { return m_window != nullptr; }

// Unlike Create, no fit to the desktop is applied; the placement is stored as given.
void CSdlWindow::SetPlacement(const CWindowPlacement& placement) {
  if (!m_window) return;
  SDL_SetWindowBordered(m_window, placement.frameless ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowResizable(m_window, placement.resizable ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowSize(m_window, placement.clientWidth, placement.clientHeight);
  SDL_SetWindowPosition(m_window, ToSdlPosition(placement.x), ToSdlPosition(placement.y));
  m_placement = placement;
}

// The stored flags with the live position and client size; with no window, the last stored
// placement.
CWindowPlacement CSdlWindow::GetPlacement() const {
  CWindowPlacement placement = m_placement;
  if (m_window) {
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(m_window, &x, &y);
    SDL_GetWindowSize(m_window, &width, &height);
    placement.x = x;
    placement.y = y;
    placement.clientWidth = width;
    placement.clientHeight = height;
  }
  return placement;
}

void CSdlWindow::SetTitle(const std::string& title) {
  if (m_window) SDL_SetWindowTitle(m_window, title.c_str());
}

void CSdlWindow::SetFullScreen(bool fullScreen) {
  if (m_window) SDL_SetWindowFullscreen(m_window, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool CSdlWindow::IsFullScreen() const {
  return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void CSdlWindow::ToggleMinimized() {
  if (!m_window) return;
  if (IsMinimized()) {
    SDL_RestoreWindow(m_window);
  } else {
    SDL_MinimizeWindow(m_window);
  }
}

bool CSdlWindow::IsMinimized() const {
  return m_window && (SDL_GetWindowFlags(m_window) & SDL_WINDOW_MINIMIZED) != 0;
}

void CSdlWindow::Restore() {
  if (m_window) SDL_RestoreWindow(m_window);
}

// The cursor setting is SDL-wide, so it works with no window open.
void CSdlWindow::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

bool CSdlWindow::IsCursorShown() const { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

void CSdlWindow::SetTextInput(bool on) {
  if (on) {
    SDL_StartTextInput();
  } else {
    SDL_StopTextInput();
  }
}

void CSdlWindow::SetTextInputArea(int32_t x, int32_t y, int32_t width, int32_t height) {
  SDL_Rect area{x, y, width, height};
  SDL_SetTextInputRect(&area);
}

bool CSdlWindow::IsTextInputOn() const { return SDL_IsTextInputActive() == SDL_TRUE; }

int32_t CSdlWindow::GetScreenWidth() const {
  SDL_DisplayMode mode{};
  // A negative display index (SDL cannot tell) falls back to display 0; 0 is returned when the
  // mode cannot be read.
  const int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 0;
  return mode.w;
}

int32_t CSdlWindow::GetScreenHeight() const {
  SDL_DisplayMode mode{};
  const int display = m_window ? SDL_GetWindowDisplayIndex(m_window) : 0;
  if (SDL_GetDesktopDisplayMode(display < 0 ? 0 : display, &mode) != 0) return 0;
  return mode.h;
}

// Textures are destroyed before the renderer that made them. The side pixels are kept, and
// m_sideDirty is raised when any exist so a later renderer uploads them again.
void CSdlWindow::DestroyRenderer() {
  if (m_frameTexture) SDL_DestroyTexture(m_frameTexture);
  if (m_sideTexture) SDL_DestroyTexture(m_sideTexture);
  if (m_renderer) SDL_DestroyRenderer(m_renderer);
  m_frameTexture = nullptr;
  m_sideTexture = nullptr;
  m_renderer = nullptr;
  m_surfacePresenter.reset();
  m_frameWidth = m_frameHeight = m_sideTextureWidth = m_sideTextureHeight = 0;
  m_sideDirty = !m_sidePixels.empty();
}

// Example, kAuto where OpenGL runs on llvmpipe: the accelerated renderer is made, DrawsInSoftware
// reports software, the renderer is destroyed and the surface presenter is attached; if attaching
// fails, a software renderer is made at the end. kRenderer skips the check, and kSurface never
// makes a renderer.
bool CSdlWindow::EnsurePresenter() {
  if (m_renderer || m_surfacePresenter) return true;
  if (!m_window) return false;
  if (m_path == EPresentPath::kSurface) return UseSurface();
  m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED);
  if (m_path == EPresentPath::kAuto && (!m_renderer || DrawsInSoftware(m_renderer))) {
    // Without a GPU, a textured quad over the whole window for every frame
    // costs more than composing the frame; the window's own buffer takes
    // just the rows that changed.
    DestroyRenderer();
    if (UseSurface()) return true;
  }
  if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
  return m_renderer != nullptr;
}

bool CSdlWindow::UseSurface() {
  // SDL would otherwise show its window buffer through an OpenGL texture
  // again; the user's own setting of this hint still wins.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  m_surfacePresenter = std::make_unique<CSdlSurfacePresenter>();
  if (!m_surfacePresenter->Attach(m_window)) {
    m_surfacePresenter.reset();
    return false;
  }
  // The presenter may be created after SetSidePicture calls, so it is given the kept copy now.
  m_surfacePresenter->SetSidePicture(m_sidePixels, m_sideWidth, m_sideHeight);
  return true;
}

std::optional<CSdlSurfacePresenter::CArea> CSdlWindow::GetLastSurfaceUpdate() const {
  if (!m_surfacePresenter) return std::nullopt;
  return m_surfacePresenter->GetLastUpdate();
}

bool CSdlWindow::EnsureTexture(SDL_Texture*& texture, int32_t& textureWidth,
                               int32_t& textureHeight, int32_t width, int32_t height) {
  // A failed creation zeroes the stored size so the next call tries again; m_renderer must already
  // exist.
  if (texture && textureWidth == width && textureHeight == height) return true;
  if (texture) SDL_DestroyTexture(texture);
  // 0xAARRGGBB words in little-endian memory are SDL's packed ARGB8888.
  texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                              width, height);
  textureWidth = texture ? width : 0;
  textureHeight = texture ? height : 0;
  if (!texture) return false;
  // The game picture is opaque where it is shown; blending would let the
  // previous frame through its alpha.
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
  return true;
}

void CSdlWindow::GetDrawableSize(int32_t& width, int32_t& height) const {
  width = height = 0;
  if (!m_window) return;
  // Tries the surface presenter's size first, then the renderer's output size in pixels, then the
  // window size.
  if (m_surfacePresenter && m_surfacePresenter->GetSize(width, height)) return;
  int w = 0, h = 0;
  if (m_renderer && SDL_GetRendererOutputSize(m_renderer, &w, &h) == 0) {
    width = w;
    height = h;
    return;
  }
  SDL_GetWindowSize(m_window, &w, &h);
  width = w;
  height = h;
}

void CSdlWindow::SetSidePicture(const CFrameView& picture) {
  SetSideSource(picture);
  // The surface presenter receives the copy at once; the renderer path uploads it on its next
  // DrawBars.
  if (m_surfacePresenter) m_surfacePresenter->SetSidePicture(m_sidePixels, m_sideWidth, m_sideHeight);
}

void CSdlWindow::SetSideSource(const CFrameView& picture) {
  if (picture.empty()) {
    m_sidePixels.clear();
    m_sideDirty = false;
    if (m_sideTexture) SDL_DestroyTexture(m_sideTexture);
    m_sideTexture = nullptr;
    m_sideWidth = m_sideHeight = m_sideTextureWidth = m_sideTextureHeight = 0;
    return;
  }
  // width * height is computed in size_t, and the view must hold that many pixels; the texture is
  // updated later, through m_sideDirty.
  m_sidePixels.assign(picture.pixels,
                      picture.pixels + static_cast<size_t>(picture.width) * picture.height);
  m_sideWidth = picture.width;
  m_sideHeight = picture.height;
  m_sideDirty = true;
}

void CSdlWindow::DrawBars(const CScreenFit& fit, int32_t drawableWidth, int32_t drawableHeight) {
  if (fit.bars == CScreenFit::EBars::kNone || fit.bar_size <= 0) return;
  SDL_Rect bars[2];
  if (fit.bars == CScreenFit::EBars::kTopBottom) {
    // Example: a 1280 by 720 drawable with 80-pixel top and bottom bars gives two 1280 by 80
    // rectangles, at y 0 and y 640.
    bars[0] = {0, 0, drawableWidth, fit.bar_size};
    bars[1] = {0, drawableHeight - fit.bar_size, drawableWidth, fit.bar_size};
  } else {
    bars[0] = {0, 0, fit.bar_size, drawableHeight};
    bars[1] = {drawableWidth - fit.bar_size, 0, fit.bar_size, drawableHeight};
  }
  // Black is filled first, so the bars stay black when there is no side picture or its texture
  // cannot be made.
  SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
  SDL_RenderFillRects(m_renderer, bars, 2);
  if (m_sidePixels.empty()) return;
  if (m_sideDirty) {
    if (!EnsureTexture(m_sideTexture, m_sideTextureWidth, m_sideTextureHeight, m_sideWidth,
                       m_sideHeight)) {
      return;
    }
    SDL_UpdateTexture(m_sideTexture, nullptr, m_sidePixels.data(), m_sideWidth * 4);
    m_sideDirty = false;
  }
  // Both bars show the picture repeated from their own top-left corner.
  for (const SDL_Rect& bar : bars) {
    SDL_RenderSetClipRect(m_renderer, &bar);
    // Tiles step by the picture size and the clip cuts the last one: a 300-pixel-wide picture in a
    // 1280-wide bar draws at x 0, 300, 600, 900 and 1200, and the last tile shows only 80 pixels.
    for (int32_t y = bar.y; y < bar.y + bar.h; y += m_sideHeight) {
      for (int32_t x = bar.x; x < bar.x + bar.w; x += m_sideWidth) {
        const SDL_Rect tile{x, y, m_sideWidth, m_sideHeight};
        SDL_RenderCopy(m_renderer, m_sideTexture, nullptr, &tile);
      }
    }
  }
  // Clearing the clip keeps later drawing from being confined to the last bar.
  SDL_RenderSetClipRect(m_renderer, nullptr);
}

void CSdlWindow::Present(const CFrameView& frame, const CScreenFit& fit) {
  if (!EnsurePresenter()) return;
  if (m_surfacePresenter) {
    m_surfacePresenter->Present(frame, fit);
    return;
  }
  int32_t drawableWidth = 0, drawableHeight = 0;
  GetDrawableSize(drawableWidth, drawableHeight);
  SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
  SDL_RenderClear(m_renderer);
  if (!frame.empty() &&
      EnsureTexture(m_frameTexture, m_frameWidth, m_frameHeight, frame.width, frame.height)) {
    SDL_UpdateTexture(m_frameTexture, nullptr, frame.pixels, frame.width * 4);
    // Whole-pixel scales stay sharp; any other scale is filtered.
    const bool whole = fit.scale == static_cast<float>(static_cast<int32_t>(fit.scale));
    SDL_SetTextureScaleMode(m_frameTexture, whole ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    // A 640 by 360 frame at scale 2 covers 1280 by 720 from the fit's offset.
    const SDL_FRect target{fit.side_x, fit.side_y, frame.width * fit.scale,
                           frame.height * fit.scale};
    SDL_RenderCopyF(m_renderer, m_frameTexture, nullptr, &target);
  }
  // Bars are drawn after the frame, so they cover any part of it that falls on them.
  DrawBars(fit, drawableWidth, drawableHeight);
  SDL_RenderPresent(m_renderer);
}

bool CSdlWindow::ReadBack(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height) const {
  if (m_surfacePresenter) return m_surfacePresenter->ReadBack(pixels, width, height);
  if (!m_renderer) return false;
  int w = 0, h = 0;
  // Reads the whole renderer output; width and height change only on success.
  if (SDL_GetRendererOutputSize(m_renderer, &w, &h) != 0 || w <= 0 || h <= 0) return false;
  pixels.assign(static_cast<size_t>(w) * h, 0);
  if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(), w * 4) !=
      0) {
    return false;
  }
  width = w;
  height = h;
  return true;
}

}  // namespace velmora
