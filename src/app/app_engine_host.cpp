/*
 * Forwards the engine host calls to the platform. Console lines go to the log stream, and message
 * boxes always use the information icon. Window calls do nothing while there is no window. Native
 * module calls receive the game data folder, and the random seed is 1 in deterministic mode,
 * otherwise it comes from the time.
 */
#include "app/app_engine_host.h"

#include <string>

#include "platform/environment.h"
#include "platform/message_box.h"
#include "platform/process.h"
#include "platform/window.h"
#include "storage/system_path.h"

namespace velmora {

CAppEngineHost::CAppEngineHost(IWindow* window, IMessageBox& message_box, std::ostream& log,
                               bool deterministic)
    : m_window(window), m_message_box(message_box), m_log(log), m_deterministic(deterministic) {}

void CAppEngineHost::WriteConsole(std::string_view line) {
  m_log << line << '\n';
  // The stream is flushed after every line, so each line reaches it at once.
  m_log.flush();
}

void CAppEngineHost::ShowMessageBox(std::string_view caption, std::string_view text) {
  m_message_box.Show(caption, text, EMessageBoxIcon::kInformation);
}

void CAppEngineHost::SetCaption(std::string_view text) {
  if (m_window) m_window->SetTitle(std::string(text));
}

void CAppEngineHost::ToggleFullScreen() {
  if (!m_window) return;
  // A minimised window comes back before it changes mode.
  if (m_window->IsMinimized()) m_window->Restore();
  // The new mode is the opposite of the window's current one, read after any restore.
  m_window->SetFullScreen(!m_window->IsFullScreen());
}

void CAppEngineHost::ToggleMinimized() {
  if (m_window) m_window->ToggleMinimized();
}

void CAppEngineHost::SetCursorVisible(bool visible) {
  if (m_window) m_window->ShowCursor(visible);
}

void CAppEngineHost::OpenDocument(std::string_view target) {
  // The qualified name calls the platform's free function rather than this member.
  velmora::OpenDocument(std::string(target));
}

std::string CAppEngineHost::CallNative(std::string_view module, std::string_view method,
                                       std::string_view parameter) {
  return m_native_modules.Call(module, method, parameter, GetGameDataFolder());
}

std::string CAppEngineHost::GetSystemVersion() { return velmora::GetSystemVersion(); }

uint32_t CAppEngineHost::GetRandomSeed() { return m_deterministic ? 1 : GetTimeSeed(); }

}  // namespace velmora
