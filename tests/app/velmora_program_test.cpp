// Runs the velmora program itself on small games made in a temporary folder.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/environment.h"
#include "platform/instance_lock.h"
#include "storage/pack_writer.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// What one run of a command left behind; exitCode stays -1 when the shell did not exit normally,
// for example when a signal ended it.
struct CRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Reads the file as raw bytes with no newline translation; a file that cannot be opened gives an
// empty string.
std::string ReadWhole(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The parent folders are made first, so tests can write nested paths such as a game's
// notes/hello.txt in one call.
void WriteWhole(const fs::path& path, const std::string& bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Wraps text in single quotes for the POSIX shell that std::system runs; each embedded quote
// becomes '\'' (close, escaped quote, reopen), so it's turns into 'it'\''s'. Paths like "Demo
// Game" and "lua game" contain spaces and rely on this.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    if (c == '\'') {
      quoted += "'\\''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

// Each test gets its own folder tree under the temp directory and runs the built program through
// the shell, with its output captured to files in that tree.
class VelmoraProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep concurrent test processes and different tests from sharing
    // a folder; remove_all clears whatever an earlier crashed run left.
    m_root = fs::temp_directory_path() /
             ("velmora-program-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_root);
    // These two folders are handed to the program as XDG_RUNTIME_DIR and XDG_DATA_HOME, so
    // instance locks and fallback save folders stay inside the test tree.
    fs::create_directories(m_root / "runtime");
    fs::create_directories(m_root / "data");
  }
  void TearDown() override {
    // Owner permissions are restored before deleting because a test removes write permission from
    // a game folder; without this, remove_all could not delete its entries. Errors are ignored so
    // teardown never fails a test.
    fs::permissions(m_root, fs::perms::owner_all, fs::perm_options::add);
    std::error_code ignored;
    for (const auto& entry : fs::recursive_directory_iterator(m_root, ignored)) {
      fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(m_root, ignored);
  }

  // Runs the velmora program headless with these arguments.
  CRun Run(const std::string& arguments) {
    // VELMORA_BINARY_DIR is a string literal macro, so it joins the literal beside it at compile
    // time.
    return RunCommand(VELMORA_BINARY_DIR "/src/velmora --headless " + arguments);
  }
  // Runs a command line of the build's programs.
  CRun RunCommand(const std::string& program_and_arguments) {
    // The environment is set through env for this one command only, and stdout and stderr go to
    // out.txt and err.txt, which are read back after the shell returns; each run overwrites the
    // previous run's files.
    const std::string command =
        "env XDG_RUNTIME_DIR=" + Quote((m_root / "runtime").string()) +
        " XDG_DATA_HOME=" + Quote((m_root / "data").string()) + " " + program_and_arguments + " >" +
        Quote((m_root / "out.txt").string()) + " 2>" + Quote((m_root / "err.txt").string());
    CRun run;
    const int status = std::system(command.c_str());
    // WIFEXITED/WEXITSTATUS decode the wait status from std::system; anything but a normal exit
    // maps to -1.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = ReadWhole(m_root / "out.txt");
    run.err = ReadWhole(m_root / "err.txt");
    return run;
  }

  fs::path m_root;
};

// Help and version exit with 0, while an unknown option exits with 2 and its error points the user
// to --help.
TEST_F(VelmoraProgramTest, HelpVersionAndWrongOptions) {
  CRun run = Run("--help");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("Usage: velmora [OPTIONS] [GAME] [-- GAME-ARGUMENTS]"), std::string::npos);
  run = Run("--version");
  EXPECT_EQ(run.exitCode, 0);
  // rfind with position 0 only matches at the start, so this checks that the output begins with
  // "velmora ".
  EXPECT_EQ(run.out.rfind("velmora ", 0), 0u);
  run = Run("--bogus");
  EXPECT_EQ(run.exitCode, 2);
  EXPECT_NE(run.err.find("--help"), std::string::npos);
}

// --check reports what it found and exits; its output names the data folder, the boot script and
// its size, and the game arguments.
TEST_F(VelmoraProgramTest, FolderGameStartsAndTellsWhatItFound) {
  const fs::path game = m_root / "Demo Game";
  WriteWhole(game / "system.ini", "[WINDOWS]\nCHARSET=UTF-8\nBOOT=main.iet\nSAVEPATH=save\n");
  WriteWhole(game / "main.iet", "*start\n");
  // Everything after -- goes to the game, so -fsr shows up as a game argument with an empty value.
  const CRun run = Run("--check " + Quote(game.string()) + " -- -fsr");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("game data folder: " + game.string() + "\n"), std::string::npos)
      << run.out;
  // "*start\n" is 7 bytes.
  EXPECT_NE(run.out.find("main.iet (7 bytes)"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("fsr=\"\""), std::string::npos) << run.out;
  // Checking creates the SAVEPATH folder inside the game folder, and no dummy file is left in it.
  EXPECT_TRUE(fs::is_directory(game / "save"));
  EXPECT_FALSE(fs::exists(game / "save" / "dummy"));
}

std::vector<uint8_t> Bytes(const std::string& text) {
  return std::vector<uint8_t>(text.begin(), text.end());
}

// A pack holding only a system.ini and a boot script; the pack's own settings decide which script
// boots and the width.
CPackWriter MakeGamePack() {
  CPackWriter writer(8);
  writer.Add("system.ini", Bytes("[WINDOWS]\nCHARSET=UTF-8\nBOOT=start.iet\nWIDTH=640\n"));
  // "*start\n" (7 bytes) plus "hello[l]\n" (9 bytes) gives the 16 bytes the tests look for.
  writer.Add("start.iet", Bytes("*start\nhello[l]\n"));
  return writer;
}

TEST_F(VelmoraProgramTest, PackGameReadsSystemIniFromThePack) {
  std::string error;
  // A false result from WriteFile means success here; on failure the error string holds the
  // reason, printed by the assertion.
  ASSERT_FALSE(MakeGamePack().WriteFile((m_root / "story.pfs").string(), error)) << error;
  const CRun run = Run("--check " + Quote((m_root / "story.pfs").string()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("root pack:        " + (m_root / "story.pfs").string() + "\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("start.iet (16 bytes)"), std::string::npos) << run.out;
  // WIDTH=640 from the pack's system.ini shows up in the reported size.
  EXPECT_NE(run.out.find("640 x 600"), std::string::npos) << run.out;
}

TEST_F(VelmoraProgramTest, ExecutableWithAnAppendedPack) {
  // A 64-byte zero buffer that begins with "MZ", the DOS executable signature; BuildAppended puts
  // the pack after these bytes.
  std::vector<uint8_t> executable(64, 0);
  executable[0] = 'M';
  executable[1] = 'Z';
  std::vector<uint8_t> bytes;
  std::string error;
  ASSERT_FALSE(MakeGamePack().BuildAppended(executable, bytes, error)) << error;
  WriteWhole(m_root / "game.exe", std::string(bytes.begin(), bytes.end()));
  CRun run = Run("--check " + Quote((m_root / "game.exe").string()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("root pack:        " + (m_root / "game.exe").string() + "\n"),
            std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("start.iet (16 bytes)"), std::string::npos) << run.out;

  // A loose system.ini beside it wins over the pack's.
  WriteWhole(m_root / "system.ini", "[WINDOWS]\nCHARSET=UTF-8\nBOOT=start.iet\nWIDTH=320\n");
  // The loose file's WIDTH=320 replaces the pack's 640 in the report.
  run = Run("--check " + Quote((m_root / "game.exe").string()));
  EXPECT_NE(run.out.find("320 x 600"), std::string::npos) << run.out;
}

// A BOOT that names no existing script is a startup error with exit code 1; the messages on stderr
// name the failure and the boot path, and stdout stays empty, so --dump-vars - wrote nothing.
TEST_F(VelmoraProgramTest, MissingBootScriptIsAStartupError) {
  const fs::path game = m_root / "game";
  // An empty BOOT names no script: neither main.iet nor ".iet" is started.
  WriteWhole(game / "main.iet", "[var name=a value=1]");
  WriteWhole(game / ".iet", "[var name=a value=2]");
  // Both a missing file name and an empty value take the same error path.
  for (const std::string boot : {"missing.iet", ""}) {
    WriteWhole(game / "system.ini", "[WINDOWS]\nCHARSET=UTF-8\nBOOT=" + boot + "\n");
    const CRun run = Run(Quote(game.string()) + " --dump-vars -");
    EXPECT_EQ(run.exitCode, 1) << boot;
    EXPECT_NE(run.err.find("起動スクリプトの読み込みに失敗しました。"), std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("起動スクリプトパス: " + boot + "\n"), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "") << boot;
  }
  // A game path that does not exist at all also exits with 1.
  EXPECT_EQ(Run(Quote((m_root / "nowhere").string())).exitCode, 1);
}

// A second instance of a game with PREVENT_MULTIPLE_PROCESS exits with 0 and prints nothing while
// another holder has the lock; once it is released, the same command checks the game normally.
TEST_F(VelmoraProgramTest, SecondInstanceExitsSilently) {
  const fs::path game = m_root / "game";
  WriteWhole(game / "system.ini", "[WINDOWS]\nPREVENT_MULTIPLE_PROCESS=Only One\n");
  WriteWhole(game / "main.iet", "*start\n");
  CInstanceLock first;
  // The lock path is built from the same runtime folder the program receives as XDG_RUNTIME_DIR
  // and the name from the ini, so both sides contend for one file.
  ASSERT_EQ(first.Acquire(CInstanceLock::GetLockPath((m_root / "runtime").string(), "Only One")),
            CInstanceLock::EResult::kAcquired);
  CRun run = Run("--check " + Quote(game.string()));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  first.Release();
  run = Run("--check " + Quote(game.string()));
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.out.find("game found"), std::string::npos);
}

TEST_F(VelmoraProgramTest, ReadOnlyGameFolderSavesUnderDataHome) {
  // Root ignores folder permissions, so the read-only case cannot be produced.
  if (::geteuid() == 0) GTEST_SKIP() << "root writes everywhere";
  const fs::path game = m_root / "ro";
  WriteWhole(game / "main.iet", "*start\n");
  // Removing owner write makes the game folder unwritable, so the program saves under
  // XDG_DATA_HOME/velmora/<folder name> and logs a "not writable" line at log level 2.
  fs::permissions(game, fs::perms::owner_write, fs::perm_options::remove);
  const CRun run = Run(Quote(game.string()) + " --log-level 2");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(fs::is_directory(m_root / "data" / "velmora" / "ro"));
  EXPECT_NE(run.err.find("not writable"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The headless runner: a game that waits for clicks and time, answered by
// scripted input, ends with the same variables every time.
TEST_F(VelmoraProgramTest, HeadlessRunWithScriptedInputRepeats) {
  const fs::path game = m_root / "story";
  // No BOOT is given, so the program boots main.iet, the script this test writes.
  WriteWhole(game / "system.ini", "[WINDOWS]\nCHARSET=UTF-8\n");
  WriteWhole(game / "main.iet",
             "[var name=a data=1][@]\n"
             "[var name=b data=\"line\\\\two\"][wait time=100]\n"
             "[keyconfig role=0 keys=13][@][var name=c data=3]\n");
  // Input lines are a frame number then an event; lines starting with # and blank lines are
  // skipped.
  WriteWhole(m_root / "input.txt",
             "# a click, then Return after the timed wait\n"
             "3 click 10 20\n"
             "\n"
             "30 key Return\n");
  std::string command = Quote(game.string()) + " --input " +
                        Quote((m_root / "input.txt").string()) + " --dump-vars -";
  // --dump-vars - writes the variables to stdout.
  const CRun first = Run(command);
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("a=1\n"), std::string::npos) << first.out;
  // The script's two backslashes come out unchanged in the dump, so its values are not unescaped
  // on the way out.
  EXPECT_NE(first.out.find("b=line\\\\two\n"), std::string::npos) << first.out;
  EXPECT_NE(first.out.find("c=3\n"), std::string::npos) << first.out;
  // The dump includes system variables (s.*) along with the script's own.
  EXPECT_NE(first.out.find("s.engineversion=2802\n"), std::string::npos) << first.out;
  // Sorted by name bytes.
  EXPECT_LT(first.out.find("a=1"), first.out.find("b=line"));
  // The run kept what was read in the save folder (the game's); the second
  // run starts as fresh as the first.
  for (const char* file : {"saveg.dat", "system.dat"}) fs::remove(game / file);
  const CRun second = Run(command);
  EXPECT_EQ(second.out, first.out);
}

TEST_F(VelmoraProgramTest, ScriptedWheelAndKeysAnswerClickWaits) {
  const fs::path game = m_root / "story";
  WriteWhole(game / "system.ini", "[WINDOWS]\nCHARSET=UTF-8\n");
  WriteWhole(game / "main.iet",
             "[var name=a data=1][@][var name=a data=2][@][var name=a data=3][@]"
             "[var name=a data=4]\n");
  // Wheel down and Return advance by default; a lone key-down of Return
  // advances too, and its key-up changes nothing.
  WriteWhole(m_root / "input.txt", "2 wheel down\n5 keydown Return\n9 keyup return\n");
  // Each advance ends one [@]: wheel down at frame 2 and the Return key-down at frame 5 pass two
  // of the three waits, leaving a at 3 when the 20-frame limit ends the run; the lowercase key-up
  // name at frame 9 parses and advances nothing.
  const CRun run = Run(Quote(game.string()) + " --input " + Quote((m_root / "input.txt").string()) +
                       " --frames 20 --dump-vars -");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.out.find("a=3\n"), std::string::npos) << run.out;
}

TEST_F(VelmoraProgramTest, HeadlessRunStopsAtTheFrameLimit) {
  const fs::path game = m_root / "story";
  WriteWhole(game / "system.ini", "[WINDOWS]\nCHARSET=UTF-8\n");
  WriteWhole(game / "main.iet", "[var name=a data=1][@][var name=a data=2]\n");
  const fs::path dump = m_root / "vars.txt";
  // With no input the click wait never ends, so the 10-frame limit stops the run with exit 0, and
  // the dump still shows the value set before the wait.
  const CRun run = Run(Quote(game.string()) + " --frames 10 --dump-vars " + Quote(dump.string()));
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(ReadWhole(dump).find("a=1\n"), std::string::npos);
}

// Each bad input line is a usage error with exit code 2, and the message names the file, the line
// and what was wrong.
TEST_F(VelmoraProgramTest, MalformedInputFileIsAnErrorNamingTheLine) {
  const fs::path game = m_root / "story";
  WriteWhole(game / "main.iet", "[@]\n");
  struct Case {
    const char* line;
    const char* fault;
  } cases[] = {
      {"x click", "is not a frame number"},
      {"1 click 5", "X Y"},
      {"1 key NoSuchKey", "unknown key name"},
      {"1 wheel sideways", "'up' or 'down'"},
      {"1 dance", "unknown event"},
      {"1 close now", "close takes no arguments"},
      {"1 fullscreen on", "fullscreen takes no arguments"},
  };
  for (const Case& c : cases) {
    WriteWhole(m_root / "input.txt", std::string("0 move 1 1\n") + c.line + "\n");
    const CRun run =
        Run(Quote(game.string()) + " --input " + Quote((m_root / "input.txt").string()));
    EXPECT_EQ(run.exitCode, 2) << c.line;
    EXPECT_NE(run.err.find("input.txt:2: "), std::string::npos) << run.err;
    EXPECT_NE(run.err.find(c.fault), std::string::npos) << run.err;
  }
}

TEST_F(VelmoraProgramTest, RunnerOptionsNeedHeadless) {
  // Called without the fixture's environment or --headless; --frames is refused as a usage error
  // with exit code 2.
  const int status = std::system((std::string(VELMORA_BINARY_DIR) + "/src/velmora --frames 3 x "
                                                                    ">/dev/null 2>&1")
                                     .c_str());
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 2);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// The lines of `text` that contain `part`.
std::vector<std::string> LinesWith(const std::string& text, const std::string& part) {
  // getline splits at each '\n', so a last line without one is still checked.
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (line.find(part) != std::string::npos) lines.push_back(line);
  }
  return lines;
}

TEST_F(VelmoraProgramTest, EngineAndScriptCheckReportTheSameParseMessages) {
  // A UTF-8 and a Shift_JIS game, each with an empty tag.ini (a table
  // without sections) and a line tag it does not define.
  const struct {
    const char* charset;
    std::string main;
  } games[] = {
      {"UTF-8", "say Alice,Hello\n"},
      {"SHIFT_JIS", "say \x89\xd4\x8e\x71,\x82\xb1\x82\xf1\n"},  // say 花子,こん
  };
  for (const auto& game : games) {
    const fs::path folder = m_root / game.charset;
    WriteWhole(folder / "system.ini", std::string("[WINDOWS]\nCHARSET=") + game.charset +
                                          "\nDEBUG_MODE=1\nDEBUG_LEVEL=1\n");
    WriteWhole(folder / "tag.ini", "");
    WriteWhole(folder / "main.iet", game.main);
    // Two frames are enough for main.iet to be loaded and parsed, which is where the message comes
    // from.
    const CRun engine = Run(Quote(folder.string()) + " --frames 2");
    const CRun check = RunCommand(VELMORA_BINARY_DIR "/tools/velmora-script/velmora-script check " +
                                  Quote(folder.string()));
    const std::vector<std::string> logged = LinesWith(engine.err, "main.iet(1): ");
    const std::vector<std::string> checked = LinesWith(check.out, "main.iet(1): ");
    ASSERT_EQ(logged.size(), 1u) << game.charset << engine.err;
    EXPECT_NE(logged[0].find("不足しているため"), std::string::npos) << logged[0];
    // The tool's lines must match the engine's text exactly, including how the Shift_JIS name is
    // converted.
    EXPECT_EQ(checked, logged) << game.charset << check.out << check.err;
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(VelmoraProgramTest, GameLuaFindsItsFilesFromAnyStartingFolder) {
  // The program is started from the test's folder, not the game's.
  const fs::path game = m_root / "lua game";
  WriteWhole(game / "system.ini", "[WINDOWS]\nCHARSET=UTF-8\n");
  WriteWhole(game / "notes" / "hello.txt", "hi");
  WriteWhole(game / "lib.lua", "from_lib = 'lib'");
  // dofile and io.open use paths relative to the game folder, while the program is started from
  // the test's working folder.
  WriteWhole(game / "main.iet",
             "[lua]function f(e) dofile('lib.lua') local h = io.open('notes/hello.txt')"
             " e:tag({'var', name = 'x', data = (h and h:read('*a') or 'none') .. from_lib})"
             " end[/lua][calllua function=f]\n");
  const CRun run = Run(Quote(game.string()) + " --dump-vars -");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  // "hi" from the note plus "lib" from the library gives hilib; a file that could not be opened
  // would give "none" instead.
  EXPECT_NE(run.out.find("x=hilib\n"), std::string::npos) << run.out << run.err;
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Headless runs start their clock at a fixed moment and advance it by frames, so dates, Unix time,
// Lua's e:now() and file times come out the same on every run.
TEST_F(VelmoraProgramTest, HeadlessWallClockFollowsTheFrameClock) {
  const fs::path game = m_root / "clock";
  WriteWhole(game / "system.ini", "[WINDOWS]\nCHARSET=UTF-8\n");
  WriteWhole(game / "a.txt", "a");
  WriteWhole(
      game / "main.iet",
      "[var name=start system=date][var name=u0 system=unixtime]\n"
      "[lua]function stamp(e) e:tag({'var', name = 'lua', data = e:now()}) end[/lua]\n"
      "[wait time=2500][var name=later system=date][var name=u1 system=unixtime]\n"
      "[calllua function=stamp][file command=copy src=a.txt dst=b.txt]\n"
      "[var name=copied system=file_update_time file=b.txt format=\"yyyy-MM-dd hh:mm:ss\"]\n");
  const std::string dump_a = (m_root / "a.vars").string();
  const std::string dump_b = (m_root / "b.vars").string();
  CRun run = Run(Quote(game.string()) + " --dump-vars " + Quote(dump_a));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::string first = ReadWhole(dump_a);
  for (const char* expected :
       {"start.year=2024\n", "start.month=1\n", "start.day=1\n", "start.hour=0\n",
        "start.second=0\n", "later.second=2\n", "copied=2024-01-01 00:00:02\n", "lua=12516\n"}) {
    EXPECT_NE(first.find(expected), std::string::npos) << expected << "\n" << first;
  }
  // Two runs see the same times, whenever they run (the second without the
  // read history the first one kept).
  for (const char* file : {"saveg.dat", "system.dat"}) fs::remove(game / file);
  run = Run(Quote(game.string()) + " --dump-vars " + Quote(dump_b));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Unix time and Lua's e:now() depend on the same clock, so the whole dump repeats.
  EXPECT_EQ(ReadWhole(dump_b), first);

  // --start-time moves the fixed start; the wait still adds two seconds and stays within the same
  // hour.
  run = Run(Quote(game.string()) + " --start-time 2024-04-01T12:00:00 --dump-vars -");
  ASSERT_EQ(run.exitCode, 0) << run.err;
  for (const char* expected : {"start.year=2024\n", "start.month=4\n", "start.day=1\n",
                               "start.hour=12\n", "later.hour=12\n", "later.second=2\n"}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << "\n" << run.out;
  }
}

}  // namespace
}  // namespace velmora
