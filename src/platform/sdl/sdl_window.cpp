#include "platform/sdl/sdl_window.h"

#include <SDL.h>

namespace velmora {

namespace {

int ToSdlPosition(int32_t coordinate) {
  return coordinate == kWindowCentred ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : coordinate;
}

}  // namespace

CSdlWindow::~CSdlWindow() { Destroy(); }

bool CSdlWindow::Create(const CWindowPlacement& placement, const std::string& title) {
  Destroy();
  if (placement.clientWidth <= 0 || placement.clientHeight <= 0) return true;
  if (placement.clientWidth > GetScreenWidth() || placement.clientHeight > GetScreenHeight()) {
    return true;
  }
  Uint32 flags = SDL_WINDOW_SHOWN | SDL_WINDOW_ALLOW_HIGHDPI;
  if (placement.frameless) flags |= SDL_WINDOW_BORDERLESS;
  if (placement.resizable) flags |= SDL_WINDOW_RESIZABLE;
  m_window = SDL_CreateWindow(title.c_str(), ToSdlPosition(placement.x), ToSdlPosition(placement.y),
                              placement.clientWidth, placement.clientHeight, flags);
  if (!m_window) return true;
  m_placement = placement;
  return false;
}

void CSdlWindow::Destroy() {
  if (!m_window) return;
  SDL_DestroyWindow(m_window);
  m_window = nullptr;
}

bool CSdlWindow::IsOpen() const { return m_window != nullptr; }

void CSdlWindow::SetPlacement(const CWindowPlacement& placement) {
  if (!m_window) return;
  SDL_SetWindowBordered(m_window, placement.frameless ? SDL_FALSE : SDL_TRUE);
  SDL_SetWindowResizable(m_window, placement.resizable ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowSize(m_window, placement.clientWidth, placement.clientHeight);
  SDL_SetWindowPosition(m_window, ToSdlPosition(placement.x), ToSdlPosition(placement.y));
  m_placement = placement;
}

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

void CSdlWindow::ShowCursor(bool show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

bool CSdlWindow::IsCursorShown() const { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }

int32_t CSdlWindow::GetScreenWidth() const {
  SDL_DisplayMode mode{};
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

}  // namespace velmora
