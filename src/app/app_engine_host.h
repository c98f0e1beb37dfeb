#pragma once
// CAppEngineHost: the engine's window and operating-system side on top of
// the platform layer: the log goes to standard error, message boxes to the
// platform's message box, the caption, full screen and cursor to the window.

#include <ostream>

#include "engine/engine_host.h"
#include "platform/native_modules.h"

namespace velmora {

class IMessageBox;
class IWindow;

class CAppEngineHost final : public IEngineHost {
 public:
  // `window` may be null (no window yet); `deterministic` fixes the random
  // seed so that headless runs repeat.
  CAppEngineHost(IWindow* window, IMessageBox& message_box, std::ostream& log, bool deterministic);

  void WriteConsole(std::string_view line) override;
  void ShowMessageBox(std::string_view caption, std::string_view text) override;
  void SetCaption(std::string_view text) override;
  void ToggleFullScreen() override;
  void ToggleMinimized() override;
  int32_t GetScreenDirection() override { return 0; }
  void SetCursorVisible(bool visible) override;
  void OpenDocument(std::string_view target) override;
  std::string CallNative(std::string_view module, std::string_view method,
                         std::string_view parameter) override;
  std::string GetSystemVersion() override;
  uint32_t GetRandomSeed() override;

 private:
  IWindow* m_window;
  IMessageBox& m_message_box;
  std::ostream& m_log;
  bool m_deterministic;
  CNativeModules m_native_modules;
};

}  // namespace velmora
