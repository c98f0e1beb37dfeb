#pragma once
// Start-up of a game, in order: the game's command line, the default name
// encoding, the game's location and root pack, system.ini, the single-instance
// rule, the process-wide paths, the screen-saver rules, the save folder, then
// the main window and its message loop; a failed start is reported with the
// start-up error box. Destroying the object tears down what start-up built.
//
// It reaches the file layer and the operating system only through
// IStartupServices and IPlatform, and the window only through IMainWindow.

#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "app/game_location.h"
#include "app/launcher_options.h"
#include "app/main_window.h"
#include "app/save_folder.h"
#include "app/startup_services.h"
#include "platform/platform.h"

namespace velmora {

class CGameStartup final {
 public:
  using MainWindowFactory = std::function<std::unique_ptr<IMainWindow>()>;

  // Exit codes besides the message loop's own.
  static constexpr int kExitSuccess = 0;
  static constexpr int kExitStartupError = 1;

  CGameStartup(IPlatform& platform, IStartupServices& services, MainWindowFactory createWindow,
               std::ostream& errors);
  ~CGameStartup();
  CGameStartup(const CGameStartup&) = delete;
  CGameStartup& operator=(const CGameStartup&) = delete;

  // Starts the game and runs it to its end; the process exit code.
  int Run(const CLauncherOptions& options);

  // What start-up found, for the summary and for tests.
  const CGameLocation& GetLocation() const { return m_location; }
  // In the name encoding, as chosen (before the file layer may drop it).
  const std::string& GetRootPackPath() const { return m_rootPackPath; }
  const CSaveFolderChoice& GetSaveFolderChoice() const { return m_saveFolder; }

 private:
  bool Locate(const CLauncherOptions& options);
  void WorkOutSaveFolder(const CLauncherOptions& options);
  void ReportStartupError(const std::string& text);
  void Log(int level, const std::string& message);
  void TearDown();

  IPlatform& m_platform;
  IStartupServices& m_services;
  MainWindowFactory m_createWindow;
  std::ostream& m_errors;
  CGameLocation m_location;
  // The demo installed with the program is played (no GAME, no game beside
  // the program): its folder belongs to the installation, never to saves.
  bool m_playsInstalledDemo = false;
  std::string m_rootPackPath;
  CSaveFolderChoice m_saveFolder;
  std::unique_ptr<IMainWindow> m_window;
};

}  // namespace velmora
