#pragma once
// IEngineHost: what the engine asks of the window and the operating system
// around it: the caption, message boxes, the console for the log, the screen
// mode, the cursor, opening documents, native modules. The application layer
// implements it on top of the platform backends (a real window, or the
// headless runner). It knows nothing of scripts.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class IEngineHost {
 public:
  virtual ~IEngineHost() = default;

  // One finished log line, UTF-8, without the line feed (debug mode 1).
  virtual void WriteConsole(std::string_view line) = 0;
  // A modal message box; texts are UTF-8.
  virtual void ShowMessageBox(std::string_view caption, std::string_view text) = 0;
  virtual void SetCaption(std::string_view utf8) = 0;
  virtual void ToggleFullScreen() = 0;
  virtual void ToggleMinimized() = 0;
  // The screen direction the window reports (0 when it never changes).
  virtual int32_t GetScreenDirection() = 0;
  virtual void SetCursorVisible(bool visible) = 0;
  // Opens a document or URL with the desktop's handler; no shell is involved.
  virtual void OpenDocument(std::string_view target) = 0;
  // Calls a function of a native module (callnative); the empty string when
  // the module or function is missing or returns nothing to keep.
  virtual std::string CallNative(std::string_view module, std::string_view method,
                                 std::string_view parameter) = 0;
  // The running kernel's "major.minor" version.
  virtual std::string GetSystemVersion() = 0;
  // Seed for the engine's random generator.
  virtual uint32_t GetRandomSeed() = 0;
};

}  // namespace velmora
