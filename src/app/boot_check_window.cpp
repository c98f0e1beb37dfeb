/*
 * Implements the check-mode main window. Create keeps the parameters and reads the script named by
 * "ini.Boot" through the startup services, only to record its byte count. Run then prints the
 * paths, charset, boot script, window size and style, and any command-line arguments taken from
 * the process-wide variables, turning names into UTF-8 for display. Create must come first, or Run
 * prints default parameters and a size of 0.
 */
#include "app/boot_check_window.h"

#include "app/dynamic_variables.h"
#include "storage/encoding.h"

namespace velmora {

namespace {

// Converts by the default name encoding: Shift_JIS and EUC-JP text become UTF-8, and any other
// encoding is returned unchanged.
std::string ForDisplay(const std::string& text) {
  const int32_t encoding = GetDefaultNameEncoding();
  if (encoding == kEncodingShiftJis) return ShiftJisToUtf8(text);
  if (encoding == kEncodingEucJp) return ConvertEncoding(text, "euc", "utf8");
  return text;
}

// Only the popup and resizable styles have their own names; any other value reads as a fixed
// frame.
const char* StyleName(uint32_t style) {
  if (style == kWindowStylePopup) return "frameless";
  if (style == kWindowStyleResizable) return "resizable";
  return "fixed frame";
}

}  // namespace

CBootCheckWindow::CBootCheckWindow(IStartupServices& services, std::ostream& out)
    : m_services(services), m_out(out) {}

// Returns true on failure. An empty "ini.Boot" or an unreadable script both fail, and m_created is
// set first, so HasWindow still reports true then.
bool CBootCheckWindow::Create(const CMainWindowParameters& parameters) {
  m_parameters = parameters;
  m_created = true;
  const std::string boot = CDynamicVariables::GetInstance().GetString("ini.Boot");
  if (boot.empty()) return true;
  const std::optional<std::string> script = m_services.ReadDataFile(boot);
  if (!script) return true;
  m_bootScriptSize = script->size();
  return false;
}

int CBootCheckWindow::Run() {
  const CDynamicVariables& variables = CDynamicVariables::GetInstance();
  const std::string rootPack = m_services.GetRootPackPath();
  m_out << "velmora: game found\n"
        << "  application path: " << ForDisplay(variables.GetString("ApplicationPath")) << '\n'
        << "  game data folder: " << ForDisplay(variables.GetString("GameDataPath")) << '\n'
        << "  root pack:        " << (rootPack.empty() ? "(none)" : ForDisplay(rootPack)) << '\n'
        << "  save folder:      " << ForDisplay(variables.GetString("SaveDataPath"))
        << (variables.GetBool("ini.NoSave") ? " (saving off)" : "") << '\n'
        << "  charset:          " << ForDisplay(variables.GetString("ini.Charset"))
        << (GetDefaultNameEncoding() == kEncodingUtf8 ? " (names in UTF-8)"
                                                      : " (names in Shift_JIS)")
        << '\n'
        << "  boot script:      " << ForDisplay(variables.GetString("ini.Boot")) << " ("
        << m_bootScriptSize << " bytes)\n"
        << "  window:           " << m_parameters.clientWidth << " x " << m_parameters.clientHeight
        << ", " << StyleName(m_parameters.style) << '\n';
  // The map is ordered by key as strings, so positional arguments print as "0", "1", "10", "2",
  // and values are not escaped.
  const CDynamicVariables::Map arguments = variables.GetMap("ApplicationArguments");
  if (!arguments.empty()) {
    m_out << "  arguments:       ";
    for (const auto& [key, value] : arguments) m_out << ' ' << key << "=\"" << value << '"';
    m_out << '\n';
  }
  // The exit code is 0 whatever was found.
  m_out.flush();
  return 0;
}

}  // namespace velmora
