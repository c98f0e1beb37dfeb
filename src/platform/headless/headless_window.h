#pragma once
// A window that exists only as state: placement, title, full screen,
// minimised and cursor are remembered and can be inspected, nothing is shown.
// It lives on a virtual desktop of a given size, so the fitting rules of
// window creation behave as they would on a real screen of that size (a
// window larger than the desktop is made smaller, keeping its aspect). A
// desktop made to fit the game grows to any window asked for instead, so a
// headless run of a game larger than a usual screen keeps the game's size.
// Full screen and minimised are states only: the drawable area stays the
// client size.

#include <array>
#include <vector>

#include "platform/window.h"

namespace velmora {

class CHeadlessWindow final : public IWindow {
 public:
  // `fitsTheGame`: the desktop grows to the size of the window created.
  CHeadlessWindow(int32_t screenWidth, int32_t screenHeight, bool fitsTheGame = false);

  bool Create(const CWindowPlacement& placement, const std::string& title) override;
  void Destroy() override;
  bool IsOpen() const override;
  void SetPlacement(const CWindowPlacement& placement) override;
  CWindowPlacement GetPlacement() const override;
  void SetTitle(const std::string& title) override;
  void SetFullScreen(bool fullScreen) override;
  bool IsFullScreen() const override;
  void ToggleMinimized() override;
  bool IsMinimized() const override { return m_minimized; }
  void Restore() override { m_minimized = false; }
  void ShowCursor(bool show) override;
  bool IsCursorShown() const override;
  void SetTextInput(bool on) override;
  bool IsTextInputOn() const override { return m_textInput; }
  void SetTextInputArea(int32_t x, int32_t y, int32_t width, int32_t height) override {
    m_textInputArea = {x, y, width, height};
  }
  // The last area given, x, y, width, height.
  const std::array<int32_t, 4>& GetTextInputArea() const { return m_textInputArea; }
  int32_t GetScreenWidth() const override;
  int32_t GetScreenHeight() const override;

  void GetDrawableSize(int32_t& width, int32_t& height) const override;
  void Present(const CFrameView& frame, const CScreenFit& fit) override;
  void SetSidePicture(const CFrameView& picture) override;

  const std::string& GetTitle() const { return m_title; }
  // The last picture presented (empty before the first), and how many were.
  CFrameView GetLastFrame() const;
  int32_t GetPresentCount() const { return m_presentCount; }
  // How often text input was switched on (the scripted input's entries).
  int32_t GetTextInputStarts() const { return m_textInputStarts; }
  // Every switch of text input, in order, with the number of pictures
  // presented before it: the frame whose update asked for it.
  struct CTextInputSwitch {
    int32_t frame = 0;
    bool on = false;
    bool operator==(const CTextInputSwitch&) const = default;
  };
  const std::vector<CTextInputSwitch>& GetTextInputSwitches() const { return m_textInputSwitches; }

 private:
  CWindowPlacement Resolve(const CWindowPlacement& placement) const;

  int32_t m_screenWidth;
  int32_t m_screenHeight;
  bool m_fitsTheGame;
  bool m_open = false;
  bool m_fullScreen = false;
  bool m_minimized = false;
  bool m_cursorShown = true;
  bool m_textInput = false;
  int32_t m_textInputStarts = 0;
  std::vector<CTextInputSwitch> m_textInputSwitches;
  std::array<int32_t, 4> m_textInputArea{};
  CWindowPlacement m_placement;
  std::string m_title;
  std::vector<uint32_t> m_frame;
  int32_t m_frameWidth = 0;
  int32_t m_frameHeight = 0;
  int32_t m_presentCount = 0;
};

}  // namespace velmora
