/*
 * Keeps a window as inspectable state on a virtual desktop. Create fits the requested size to the
 * desktop, growing the desktop first when it is made to fit the game, and Resolve turns centred
 * coordinates into real ones. Present keeps a copy of the last picture and counts every call.
 * SetTextInput logs each switch against that count, so a test can tell which frame asked for text
 * input.
 */
#include "platform/headless/headless_window.h"

#include <algorithm>

namespace velmora {

CHeadlessWindow::CHeadlessWindow(int32_t screenWidth, int32_t screenHeight, bool fitsTheGame)
    : m_screenWidth(screenWidth), m_screenHeight(screenHeight), m_fitsTheGame(fitsTheGame) {}

// Centred coordinates become real ones; a headless window has no frame, so
// its outer size is its client size.
CWindowPlacement CHeadlessWindow::Resolve(const CWindowPlacement& placement) const {
  CWindowPlacement resolved = placement;
  // With a 1920-pixel desktop and a 640-pixel client, a centred x becomes (1920 - 640) / 2 = 640.
  if (resolved.x == kWindowCentred) resolved.x = (m_screenWidth - resolved.clientWidth) / 2;
  if (resolved.y == kWindowCentred) resolved.y = (m_screenHeight - resolved.clientHeight) / 2;
  return resolved;
}

bool CHeadlessWindow::Create(const CWindowPlacement& placement, const std::string& title) {
  Destroy();
  // Any earlier window state is cleared first. A client size of zero or less, or a size
  // FitWindowToDesktop cannot fit, fails with true and leaves the window closed.
  if (placement.clientWidth <= 0 || placement.clientHeight <= 0) return true;
  if (m_fitsTheGame) {
    // Once grown, the desktop is at least the client size, so the fit below never needs to shrink
    // the window.
    m_screenWidth = std::max(m_screenWidth, placement.clientWidth);
    m_screenHeight = std::max(m_screenHeight, placement.clientHeight);
  }
  // No panels and no frame: the whole desktop is usable.
  const std::optional<CWindowFit> fit = FitWindowToDesktop(
      {0, 0, m_screenWidth, m_screenHeight}, {}, placement.clientWidth, placement.clientHeight);
  if (!fit) return true;
  CWindowPlacement fitted = placement;
  // Only a shrunk fit replaces the position and size. Otherwise the requested x and y stand,
  // centred ones included, and Resolve handles them below.
  if (fit->shrunk) {
    fitted.x = fit->x;
    fitted.y = fit->y;
    fitted.clientWidth = fit->width;
    fitted.clientHeight = fit->height;
  }
  m_placement = Resolve(fitted);
  m_title = title;
  m_open = true;
  return false;
}

// Only the four state flags are reset. Placement, title, last picture, present count and
// text-input history stay readable after the window closes.
void CHeadlessWindow::Destroy() {
  m_open = false;
  m_fullScreen = false;
  m_minimized = false;
  m_cursorShown = true;
}

bool CHeadlessWindow::IsOpen() const { return m_open; }

void CHeadlessWindow::SetPlacement(const CWindowPlacement& placement) {
  if (m_open) m_placement = Resolve(placement);
}

CWindowPlacement CHeadlessWindow::GetPlacement() const { return m_placement; }

void CHeadlessWindow::SetTitle(const std::string& title) { m_title = title; }

void CHeadlessWindow::SetFullScreen(bool fullScreen) {
  if (m_open) m_fullScreen = fullScreen;
}

bool CHeadlessWindow::IsFullScreen() const { return m_fullScreen; }

void CHeadlessWindow::ToggleMinimized() {
  if (m_open) m_minimized = !m_minimized;
}

void CHeadlessWindow::ShowCursor(bool show) { m_cursorShown = show; }

bool CHeadlessWindow::IsCursorShown() const { return m_cursorShown; }

void CHeadlessWindow::SetTextInput(bool on) {
  if (on && !m_textInput) ++m_textInputStarts;
  // A switch is logged only when the state changes, tagged with the pictures presented so far.
  // Turning text input on before the first Present logs {0, true}.
  if (on != m_textInput) m_textInputSwitches.push_back({m_presentCount, on});
  m_textInput = on;
}

int32_t CHeadlessWindow::GetScreenWidth() const { return m_screenWidth; }

int32_t CHeadlessWindow::GetScreenHeight() const { return m_screenHeight; }

void CHeadlessWindow::GetDrawableSize(int32_t& width, int32_t& height) const {
  width = m_open ? m_placement.clientWidth : 0;
  height = m_open ? m_placement.clientHeight : 0;
}

// The picture is kept as it was drawn, at the game's size, whatever the
// window's size: nothing is shown, so nothing needs scaling.
void CHeadlessWindow::Present(const CFrameView& frame, const CScreenFit& fit) {
  // Even an empty frame is counted. The copy takes width times height pixels in a row, with no row
  // padding.
  ++m_presentCount;
  if (frame.empty()) return;
  m_frame.assign(frame.pixels, frame.pixels + static_cast<size_t>(frame.width) * frame.height);
  m_frameWidth = frame.width;
  m_frameHeight = frame.height;
}

void CHeadlessWindow::SetSidePicture(const CFrameView& picture) {}

CFrameView CHeadlessWindow::GetLastFrame() const {
  // The view points into this window's own copy, so a later Present may invalidate it.
  if (m_frame.empty()) return {};
  return {m_frame.data(), m_frameWidth, m_frameHeight};
}

}  // namespace velmora
