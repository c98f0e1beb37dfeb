/*
 * Runs game start-up from start to end against an in-memory file system and the headless platform.
 * Each Start parses the launcher arguments, builds a CGameStartup whose window factory makes a
 * boot-check window writing to `out`, and runs it; errors go to `errors` and message boxes to
 * `boxes`. Start-up picks the game folder, root pack and save folder, reads system.ini, sets the
 * name encoding and fills the process-wide variables. TearDown clears the variables and the
 * encoding, so no test sees another's state.
 */
#include "app/game_startup.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>

#include "app/boot_check_window.h"
#include "app/dynamic_variables.h"
#include "platform/headless/headless_platform.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// An in-memory file system: plain files by full path, data-set files by name
// (as the file layer would resolve them for the current root pack).
class CFakeServices final : public IStartupServices {
 public:
  // LocateGame and the demo search both start from this fixed program path.
  std::string GetProgramPath() override { return "/usr/bin/velmora"; }
  std::string GetAbsolutePath(const std::string& path) override {
    // Relative paths are placed under /home/u/, so "games/../demo_missing" becomes a path that no
    // set holds.
    return path.front() == '/' ? path : "/home/u/" + path;
  }
  bool IsFolder(const std::string& path) override { return folders.contains(path); }
  bool Exists(const std::string& path) override {
    return folders.contains(path) || files.contains(path);
  }
  // Every folder is writable unless it is listed in readOnly.
  bool IsWritableFolder(const std::string& path) override { return !readOnly.contains(path); }
  std::string GetDataHome() override { return "/home/u/.local/share"; }
  void SetGameDataFolder(const std::string& path) override { gameFolder = path; }
  bool SetCurrentFolder(const std::string& path) override {
    currentFolder = path;
    return false;
  }
  void SetRootPackPath(const std::string& path) override { rootPack = path; }
  std::string GetRootPackPath() override { return rootPack; }
  bool OpensAsFile(const std::string& path) override { return files.contains(path); }
  bool CarriesPack(const std::string& path) override { return packs.contains(path); }
  // Answers from `data` by bare name, whatever root pack is set.
  std::optional<std::string> ReadDataFile(const std::string& name) override {
    const auto found = data.find(name);
    if (found == data.end()) return std::nullopt;
    return found->second;
  }
  // Only one folder id gets the data home; any other id gets an empty path.
  std::string GetSpecialFolderPath(int32_t csidl) override {
    return csidl == 26 ? "/home/u/.local/share" : "";
  }
  // Records each folder start-up creates, so tests can check which ones were made.
  bool CreateFolder(const std::string& path) override {
    created.push_back(path);
    return false;
  }
  // Records each lock name; a name listed in heldLocks reads as held by another instance.
  EInstanceLockResult AcquireInstanceLock(const std::string& name) override {
    lockNames.push_back(name);
    return heldLocks.contains(name) ? EInstanceLockResult::kHeld : EInstanceLockResult::kAcquired;
  }

  // Only /games/demo exists unless a test changes the set.
  std::set<std::string> folders{"/games/demo"};
  std::set<std::string> files;
  std::set<std::string> packs;  // files that hold a pack
  std::set<std::string> readOnly;
  std::map<std::string, std::string> data;
  std::set<std::string> heldLocks;
  std::string gameFolder;
  std::string currentFolder;
  std::string rootPack;
  std::vector<std::string> created;
  std::vector<std::string> lockNames;
};

class GameStartupTest : public ::testing::Test {
 protected:
  void TearDown() override {
    CDynamicVariables::DestroyInstance();
    SetDefaultNameEncoding(kEncodingUtf8);
  }

  // Runs start-up on the arguments; the variables stay until `startup` goes.
  int Start(const std::vector<std::string>& arguments) {
    CLauncherOptions options;
    // Parse returns false on success; on failure its error text is shown.
    EXPECT_FALSE(options.Parse(arguments)) << options.GetError();
    startup = std::make_unique<CGameStartup>(
        platform, services, [this] { return std::make_unique<CBootCheckWindow>(services, out); },
        errors);
    return startup->Run(options);
  }

  const CDynamicVariables& Variables() { return CDynamicVariables::GetInstance(); }

  std::ostringstream out;
  std::ostringstream errors;
  std::ostringstream boxes;
  CHeadlessPlatform platform{boxes};
  CFakeServices services;
  std::unique_ptr<CGameStartup> startup;
};

TEST_F(GameStartupTest, FolderGameWithoutSystemIniUsesDefaults) {
  services.data["main.iet"] = "*start\n";
  // The words after "--" are the game's own arguments, parsed into ApplicationArguments.
  EXPECT_EQ(Start({"/games/demo", "--", "-fsr", "/p", "1234", "a b"}), 0);
  EXPECT_EQ(services.gameFolder, "/games/demo");
  EXPECT_EQ(services.currentFolder, "/games/demo");
  EXPECT_EQ(services.rootPack, "");
  EXPECT_EQ(Variables().GetString("GameDataPath"), "/games/demo");
  EXPECT_EQ(Variables().GetString("ApplicationPath"), "/usr/bin/velmora");
  EXPECT_EQ(Variables().GetString("SaveDataPath"), "/games/demo");
  // Without system.ini the width defaults to 800 and names are read as Shift_JIS.
  EXPECT_EQ(Variables().GetInt("ini.Width"), 800);
  EXPECT_EQ(GetDefaultNameEncoding(), kEncodingShiftJis);
  EXPECT_EQ(Variables().GetMap("ApplicationArguments"),
            (CDynamicVariables::Map{{"fsr", ""}, {"p", "1234"}, {"0", "a b"}}));
  // The save folder is the game folder, and it is created.
  EXPECT_EQ(services.created, std::vector<std::string>{"/games/demo"});
  // 7 bytes is the length of "*start\n".
  EXPECT_NE(out.str().find("boot script:      main.iet (7 bytes)"), std::string::npos) << out.str();
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(boxes.str(), "");
}

TEST_F(GameStartupTest, PackGameReadsItsSystemIni) {
  services.files = {"/games/demo/story.pfs"};
  services.data["system.ini"] =
      "[WINDOWS]\nCHARSET=UTF-8\nBOOT=start.iet\nWIDTH=1024\nHEIGHT=576\nRESIZABLE=1\n"
      "SAVEPATH=save\nNO_SAVE=1\n";
  services.data["start.iet"] = "x";
  EXPECT_EQ(Start({"/games/demo/story.pfs"}), 0);
  // Opened as a file, the pack is both the root pack and the application path, and its folder is
  // the game folder.
  EXPECT_EQ(services.rootPack, "/games/demo/story.pfs");
  EXPECT_EQ(Variables().GetString("ApplicationPath"), "/games/demo/story.pfs");
  EXPECT_EQ(Variables().GetString("GameDataPath"), "/games/demo");
  // SAVEPATH is taken under the game folder: /games/demo plus save.
  EXPECT_EQ(Variables().GetString("SaveDataPath"), "/games/demo/save");
  EXPECT_EQ(GetDefaultNameEncoding(), kEncodingUtf8);
  // NO_SAVE: the folder is not created.
  EXPECT_TRUE(services.created.empty());
  EXPECT_NE(out.str().find("1024 x 576, resizable"), std::string::npos) << out.str();
}

TEST_F(GameStartupTest, ExecutableWithAppendedPackAndShiftJisNames) {
  services.files = {"/games/demo/game.exe"};
  services.folders.insert("/games/ゲーム");
  services.files.insert("/games/ゲーム/game.exe");
  services.data["system.ini"] = "[WINDOWS]\nSAVEPATH=save\n";
  services.data["main.iet"] = "x";
  EXPECT_EQ(Start({"/games/ゲーム/game.exe"}), 0);
  // No pack beside it: the executable itself carries the pack.
  EXPECT_EQ(services.rootPack, Utf8ToShiftJis("/games/ゲーム/game.exe"));
  EXPECT_EQ(Variables().GetString("GameDataPath"), Utf8ToShiftJis("/games/ゲーム"));
  // The file layer gets the folder as the file system names it.
  EXPECT_EQ(services.gameFolder, "/games/ゲーム");
  EXPECT_EQ(Variables().GetString("SaveDataPath"), Utf8ToShiftJis("/games/ゲーム/save"));
  // The folder is created by its UTF-8 name.
  EXPECT_EQ(services.created, std::vector<std::string>{"/games/ゲーム/save"});
}

TEST_F(GameStartupTest, MissingBootScriptIsAStartupError) {
  services.files = {"/games/demo/root.pfs", "/games/demo/root.pfs.002"};
  services.data["system.ini"] = "[WINDOWS]\nCHARSET=UTF-8\nBOOT=nothere.iet\n";
  // The relative path resolves under /home/u/ to nothing that exists, which is reported as "no
  // such game".
  EXPECT_EQ(Start({"games/../demo_missing"}), CGameStartup::kExitStartupError);
  EXPECT_NE(errors.str().find("no such game"), std::string::npos);

  errors.str("");
  // root.pfs is found but the boot script is not; the box lists the pack marked OK, a patch status
  // of 2 with root.pfs.002 present, the home and save folders, and the script name.
  EXPECT_EQ(Start({"/games/demo"}), CGameStartup::kExitStartupError);
  EXPECT_EQ(boxes.str(),
            "起動エラー:\n起動スクリプトの読み込みに失敗しました。\n\n"
            "パックファイルパス: /games/demo/root.pfs <OK>\n"
            "パッチファイル状況: 2 \n"
            "ホームディレクトリ: /games/demo\n"
            "セーブディレクトリ: /games/demo\n"
            "起動スクリプトパス: nothere.iet\n");
  // The boot-check window never runs, so nothing reaches `out`.
  EXPECT_EQ(out.str(), "");
}

// Without GAME the program's own game wins over the demo installed with it;
// only a program with no game of its own plays the demo.
TEST_F(GameStartupTest, WithoutGameTheInstalledDemoIsTheLastChoice) {
  const struct {
    const char* what;
    std::set<std::string> files;
    std::set<std::string> packs;
    bool demoInstalled;
    const char* gameFolder;
    const char* rootPack;
    const char* saveFolder;
  } cases[] = {
      // The installed demo's folder belongs to the installation even where it
      // is writable (root): its saves go to the data home.
      {"installed demo", {"/usr/bin/velmora"}, {}, true, "/usr/share/velmora/demo", "",
       "/home/u/.local/share/velmora/demo"},
      {"pack of the program's name", {"/usr/bin/velmora", "/usr/bin/velmora.pfs"}, {}, true,
       "/usr/bin", "/usr/bin/velmora.pfs", "/usr/bin"},
      {"root.pfs beside the program", {"/usr/bin/velmora", "/usr/bin/root.pfs"}, {}, true,
       "/usr/bin", "/usr/bin/root.pfs", "/usr/bin"},
      {"pack appended to the program", {"/usr/bin/velmora"}, {"/usr/bin/velmora"}, true,
       "/usr/bin", "/usr/bin/velmora", "/usr/bin"},
      {"nothing installed", {"/usr/bin/velmora"}, {}, false, "/usr/bin", "/usr/bin/velmora",
       "/usr/bin"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    services.files = c.files;
    services.packs = c.packs;
    // Each case starts from /usr/bin alone, and "--check" names no game, so the search starts from
    // the program.
    services.folders = {"/usr/bin"};
    if (c.demoInstalled) services.folders.insert("/usr/share/velmora/demo");
    services.data["main.iet"] = "x";
    EXPECT_EQ(Start({"--check"}), 0);
    EXPECT_EQ(services.gameFolder, c.gameFolder);
    EXPECT_EQ(services.currentFolder, c.gameFolder);
    EXPECT_EQ(services.rootPack, c.rootPack);
    EXPECT_EQ(Variables().GetString("GameDataPath"), c.gameFolder);
    EXPECT_EQ(Variables().GetString("ApplicationPath"), "/usr/bin/velmora");
    EXPECT_EQ(Variables().GetString("SaveDataPath"), c.saveFolder);
    // The startup and the variables are reset by hand, since all cases share one fixture.
    startup.reset();
    CDynamicVariables::DestroyInstance();
  }
}

TEST_F(GameStartupTest, WindowThatCannotBeMadeGivesTheResolutionText) {
  // HasWindow answers false after Create, which start-up reports with the window-creation box and
  // kExitStartupError.
  class CNoWindow final : public IMainWindow {
   public:
    bool Create(const CMainWindowParameters&) override { return true; }
    bool HasWindow() const override { return false; }
    int Run() override { return 0; }
  };
  CLauncherOptions options;
  ASSERT_FALSE(options.Parse({"/games/demo"}));
  CGameStartup local(
      platform, services, [] { return std::make_unique<CNoWindow>(); }, errors);
  EXPECT_EQ(local.Run(options), CGameStartup::kExitStartupError);
  EXPECT_NE(boxes.str().find("ウィンドウの生成に失敗しました。"), std::string::npos);
}

TEST_F(GameStartupTest, SecondInstanceLeavesSilently) {
  services.data["system.ini"] = "[WINDOWS]\nPREVENT_MULTIPLE_PROCESS=Demo\n";
  services.data["main.iet"] = "x";
  // The lock named by PREVENT_MULTIPLE_PROCESS is already held, so start-up returns 0 with no
  // output, errors or boxes.
  services.heldLocks = {"Demo"};
  EXPECT_EQ(Start({"/games/demo"}), 0);
  EXPECT_EQ(services.lockNames, std::vector<std::string>{"Demo"});
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(errors.str(), "");
  EXPECT_EQ(boxes.str(), "");

  // Without the key no lock is taken.
  services.data["system.ini"] = "";
  services.lockNames.clear();
  EXPECT_EQ(Start({"/games/demo"}), 0);
  EXPECT_TRUE(services.lockNames.empty());
}

TEST_F(GameStartupTest, ScreenSaverRules) {
  services.data["system.ini"] = "[WINDOWS]\nSCREEN_SAVER=1\nSCREEN_SAVER_TITLE=Night Sky\n";
  services.data["main.iet"] = "x";
  // "/c" and no switch show the title in a box and do not run; "/p" with a number, in either
  // letter case, shows nothing and does not run; only "/s" runs, which the boot-check output
  // shows.
  const struct {
    std::vector<std::string> arguments;
    const char* box;
    bool runs;
  } cases[] = {
      {{"/c"}, "Night Sky\n", false},
      {{}, "Night Sky\n", false},
      {{"/p", "1234"}, "", false},
      {{"-P"}, "", false},
      {{"/s"}, "", true},
      {{"/S"}, "", true},
  };
  for (const auto& c : cases) {
    // The screen-saver switches come after "--", as the game's own arguments.
    std::vector<std::string> arguments = {"/games/demo", "--"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    out.str("");
    boxes.str("");
    EXPECT_EQ(Start(arguments), 0);
    EXPECT_EQ(boxes.str(), c.box);
    EXPECT_EQ(!out.str().empty(), c.runs);
    startup.reset();
  }
}

TEST_F(GameStartupTest, LauncherOptionsOverrideTheFile) {
  services.data["system.ini"] = "[WINDOWS]\nSAVEPATH=save\nDEBUG_MODE=0\n";
  services.data["main.iet"] = "x";
  // The game folder is read-only, so the save folder moves under the data home.
  services.readOnly = {"/games/demo"};
  // --log-level 2 overrides DEBUG_MODE=0, turning debug mode on at level 2.
  EXPECT_EQ(Start({"/games/demo", "--log-level", "2"}), 0);
  EXPECT_EQ(Variables().GetInt("ini.DebugMode"), 1);
  EXPECT_EQ(Variables().GetInt("ini.DebugLevel"), 2);
  // A read-only game folder moves the saves, and the log says so.
  EXPECT_EQ(Variables().GetString("SaveDataPath"), "/home/u/.local/share/velmora/demo/save");
  EXPECT_NE(errors.str().find("not writable"), std::string::npos) << errors.str();

  // A relative --save-dir is made absolute the same way as other relative paths, giving
  // /home/u/saves.
  EXPECT_EQ(Start({"/games/demo", "--save-dir", "saves"}), 0);
  EXPECT_EQ(Variables().GetString("SaveDataPath"), "/home/u/saves");
}

TEST_F(GameStartupTest, TearDownEmptiesTheVariables) {
  services.data["main.iet"] = "x";
  EXPECT_EQ(Start({"/games/demo"}), 0);
  EXPECT_TRUE(Variables().Contains("GameDataPath"));
  // Destroying the startup empties the process-wide variables.
  startup.reset();
  EXPECT_FALSE(Variables().Contains("GameDataPath"));
}

}  // namespace
}  // namespace velmora
