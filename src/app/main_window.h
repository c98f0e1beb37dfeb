#pragma once
// The main window as start-up sees it: created with the values start-up works
// out, then run until the program quits. Creating it creates the renderer and
// the engine and loads the boot script; the window side implements it.

#include <cstdint>
#include <string>

namespace velmora {

// Window styles as the games know them.
inline constexpr uint32_t kWindowStylePopup = 0x80000000;      // no frame
inline constexpr uint32_t kWindowStyleResizable = 0x00CF0000;  // sizing frame, maximise box
inline constexpr uint32_t kWindowStyleFixed = 0x00CA0000;      // caption, minimise box

struct CMainWindowParameters {
  int32_t x = 0x7FFFFFFF;  // centred
  int32_t y = 0x7FFFFFFF;
  int32_t clientWidth = 800;
  int32_t clientHeight = 600;
  int32_t icon = 1;
  std::string className = "Velmora";
  std::string windowName;
  int32_t showCommand = 1;  // shown normally
  uint32_t style = kWindowStyleFixed;
};

// kWindowStylePopup when frameless, else kWindowStyleResizable when
// resizable, else kWindowStyleFixed.
uint32_t GetMainWindowStyle(bool frameless, bool resizable);

class IMainWindow {
 public:
  virtual ~IMainWindow() = default;

  // Creates the window, the engine and loads the boot script; true on failure.
  virtual bool Create(const CMainWindowParameters& parameters) = 0;
  // After a failed Create: whether the native window had been made (then the
  // boot script is what failed).
  virtual bool HasWindow() const = 0;
  // The message loop; the exit code when the program quits.
  virtual int Run() = 0;
};

}  // namespace velmora
