#include "app/game_startup.h"

#include "app/command_line.h"
#include "app/dynamic_variables.h"
#include "app/screen_saver.h"
#include "app/startup_error.h"
#include "app/system_ini.h"
#include "storage/encoding.h"

namespace velmora {

namespace {

// Paths reach the operating system as UTF-8; inside the engine they are in the
// name encoding.
std::string ToNameEncoding(const std::string& utf8, int32_t encoding) {
  return encoding == kEncodingUtf8 ? utf8 : Utf8ToShiftJis(utf8);
}

std::string FromNameEncoding(const std::string& text, int32_t encoding) {
  if (encoding == kEncodingShiftJis) return ShiftJisToUtf8(text);
  if (encoding == kEncodingEucJp) return ConvertEncoding(text, "euc", "utf8");
  return text;
}

}  // namespace

CGameStartup::CGameStartup(IPlatform& platform, IStartupServices& services,
                           MainWindowFactory createWindow, std::ostream& errors)
    : m_platform(platform),
      m_services(services),
      m_createWindow(std::move(createWindow)),
      m_errors(errors) {}

CGameStartup::~CGameStartup() { TearDown(); }

void CGameStartup::Log(int level, const std::string& message) {
  const CDynamicVariables& variables = CDynamicVariables::GetInstance();
  if (variables.GetInt("ini.DebugMode") != 1 || level > variables.GetInt("ini.DebugLevel")) return;
  m_errors << "velmora: " << message << '\n';
}

bool CGameStartup::Locate(const CLauncherOptions& options) {
  const std::string program = m_services.GetProgramPath();
  m_playsInstalledDemo = false;
  if (!options.GetGame()) {
    // A game shipped beside the program (a pack of its name, root.pfs, or a
    // pack appended to it) comes first; an installed program with none of
    // these plays the demo installed with it.
    m_location = LocateGame(program, EGameKind::kExecutable, program);
    const std::string demo = GetInstalledDemoPath(program);
    const std::string root = ChooseRootPackPath(
        m_location, [this](const std::string& path) { return m_services.OpensAsFile(path); });
    if (root == program && !m_services.CarriesPack(program) && !demo.empty() &&
        m_services.IsFolder(demo)) {
      m_location = LocateGame(demo, EGameKind::kFolder, program);
      m_playsInstalledDemo = true;
    }
    return false;
  }
  const std::string path = m_services.GetAbsolutePath(*options.GetGame());
  if (!m_services.Exists(path)) {
    m_errors << "velmora: " << *options.GetGame() << ": no such game folder or file\n";
    return true;
  }
  m_location = LocateGame(path, ClassifyGame(path, m_services.IsFolder(path)), program);
  return false;
}

int CGameStartup::Run(const CLauncherOptions& options) {
  CDynamicVariables& variables = CDynamicVariables::GetInstance();
  variables.SetMap("ApplicationArguments",
                   ParseCommandLine(JoinCommandLine(options.GetGameArguments())));
  SetDefaultNameEncoding(kEncodingUtf8);
  // Said once, before any text is converted, rather than at every conversion.
  for (const std::string& missing : MissingTextConverters()) {
    m_errors << "velmora: " << missing << '\n';
  }

  // The game's folder takes the place of the executable's folder. The file
  // layer resolves relative names against it explicitly; it also becomes the
  // current folder, where the game's Lua (io.open, dofile, require) looks.
  if (Locate(options)) return kExitStartupError;
  m_services.SetGameDataFolder(m_location.gameDataPath);
  if (m_services.SetCurrentFolder(m_location.gameDataPath)) {
    m_errors << "velmora: cannot enter the game folder " << m_location.gameDataPath << '\n';
  }
  m_rootPackPath = ChooseRootPackPath(
      m_location, [this](const std::string& path) { return m_services.OpensAsFile(path); });
  m_services.SetRootPackPath(m_rootPackPath);

  const std::optional<std::string> systemIni = m_services.ReadDataFile("system.ini");
  ReadSystemIni(systemIni ? *systemIni : std::string(), variables);
  SetDefaultNameEncoding(SelectNameEncoding(variables.GetString("ini.Charset")));
  if (options.WantsDebugServerAny()) variables.SetBool("ini.DebugServerAny", true);
  if (options.GetLogLevel()) {
    variables.SetInt("ini.DebugMode", 1);
    variables.SetInt("ini.DebugLevel", *options.GetLogLevel());
  }
  Log(3, systemIni ? "system.ini read" : "no system.ini; the defaults apply");

  const std::string instanceName = variables.GetString("ini.PreventMultipleProcess");
  if (!instanceName.empty()) {
    switch (m_services.AcquireInstanceLock(instanceName)) {
      case EInstanceLockResult::kAcquired:
        break;
      case EInstanceLockResult::kHeld:
        return kExitSuccess;  // another instance runs
      case EInstanceLockResult::kError:
        Log(2, "the single-instance lock could not be taken; starting anyway");
        break;
    }
  }

  const int32_t encoding = GetDefaultNameEncoding();
  if (encoding != kEncodingUtf8) {
    // The game data folder is a file-system path and stays UTF-8.
    m_rootPackPath = ToNameEncoding(m_rootPackPath, encoding);
    // The file layer drops a root pack it could not load; it stays dropped.
    if (!m_services.GetRootPackPath().empty()) m_services.SetRootPackPath(m_rootPackPath);
  }
  variables.SetString("ApplicationPath", ToNameEncoding(m_location.applicationPath, encoding));
  variables.SetString("GameDataPath", ToNameEncoding(m_location.gameDataPath, encoding));

  switch (DecideScreenSaverAction(variables.GetBool("ini.ScreenSaver"),
                                  variables.GetMap("ApplicationArguments"))) {
    case EScreenSaverAction::kContinue:
      break;
    case EScreenSaverAction::kLeave:
      return kExitSuccess;
    case EScreenSaverAction::kShowTitleAndLeave:
      m_platform.GetMessageBox().Show(
          "", FromNameEncoding(variables.GetString("ini.ScreenSaverTitle"), encoding),
          EMessageBoxIcon::kNone);
      return kExitSuccess;
  }

  WorkOutSaveFolder(options);

  CMainWindowParameters parameters;
  parameters.clientWidth = variables.GetInt("ini.Width");
  parameters.clientHeight = variables.GetInt("ini.Height");
  parameters.style =
      GetMainWindowStyle(variables.GetBool("ini.Frameless"), variables.GetBool("ini.Resizable"));
  m_window = m_createWindow();
  if (m_window && !m_window->Create(parameters)) return m_window->Run();

  if (m_window && m_window->HasWindow()) {
    CBootFailureReport report;
    report.rootPackPath = m_rootPackPath;
    report.gameDataPath = variables.GetString("GameDataPath");
    report.saveDataPath = variables.GetString("SaveDataPath");
    report.bootScript = variables.GetString("ini.Boot");
    report.encoding = encoding;
    ReportStartupError(BuildBootFailureText(
        report, [this](const std::string& path) { return m_services.OpensAsFile(path); }));
  } else {
    ReportStartupError(kWindowCreationFailedText);
  }
  return kExitStartupError;
}

void CGameStartup::WorkOutSaveFolder(const CLauncherOptions& options) {
  CDynamicVariables& variables = CDynamicVariables::GetInstance();
  const int32_t encoding = GetDefaultNameEncoding();
  // Worked out in UTF-8, the encoding of the file system.
  CSaveFolderRequest request;
  request.gameDataPath = m_location.gameDataPath;
  request.savePath = FromNameEncoding(variables.GetString("ini.SavePath"), encoding);
  request.savePathCsidl = variables.GetInt("ini.SavePathCSIDL");
  if (options.GetSaveFolder()) {
    request.overrideFolder = m_services.GetAbsolutePath(*options.GetSaveFolder());
  }
  request.encoding = kEncodingUtf8;
  request.dataHome = m_services.GetDataHome();
  request.specialFolder = [this](int32_t csidl) { return m_services.GetSpecialFolderPath(csidl); };
  // Even a user who may write there (root) keeps the installed demo's saves
  // out of the installation, which the package manager owns.
  request.isWritable = [this](const std::string& path) {
    return !m_playsInstalledDemo && m_services.IsWritableFolder(path);
  };
  m_saveFolder = ChooseSaveFolder(request);
  if (m_saveFolder.unknownSpecialFolder) {
    Log(2, "SAVEPATH_CSIDL " + std::to_string(request.savePathCsidl) +
               " names no folder; the save folder is in the game folder");
  }
  if (m_saveFolder.movedToDataHome) {
    Log(2, (m_playsInstalledDemo ? "the installed demo keeps its saves in "
                                 : "the game folder is not writable; saves go to ") +
               m_saveFolder.path);
  }
  variables.SetString("SaveDataPath", ToNameEncoding(m_saveFolder.path, encoding));
  if (!variables.GetBool("ini.NoSave") && m_services.CreateFolder(m_saveFolder.path)) {
    Log(1, "the save folder " + m_saveFolder.path + " could not be created");
  }
}

void CGameStartup::ReportStartupError(const std::string& text) {
  // Always on standard error; in a box as well when there is a display.
  if (m_platform.GetMessageBox().Show(kStartupErrorCaption, text, EMessageBoxIcon::kError)) {
    m_errors << kStartupErrorCaption << ":\n" << text;
    if (text.empty() || text.back() != '\n') m_errors << '\n';
    m_errors.flush();
  }
}

void CGameStartup::TearDown() {
  m_window.reset();
  CDynamicVariables::DestroyInstance();
  // The loader registries of images, sounds and fonts are emptied here once
  // those subsystems exist.
}

}  // namespace velmora
