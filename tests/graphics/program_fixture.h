#pragma once
// A small game in a temporary folder, run by the program itself headless,
// once in each charset (the parameter: true for UTF-8, false for Shift_JIS).
// Tests write the game's files, run the program with their options and read
// back its screenshots and standard error.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "golden.h"
#include "graphics/png.h"
#include "layers/surface.h"
#include "storage/encoding.h"

namespace velmora {

class CProgramTest : public ::testing::TestWithParam<bool> {
 protected:
  // `prefix` names the temporary folder, which also holds the test's name.
  explicit CProgramTest(std::string prefix) : m_prefix(std::move(prefix)) {}

  void SetUp() override {
    std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(test.begin(), test.end(), '/', '-');
    m_root = std::filesystem::temp_directory_path() /
             ("velmora-" + m_prefix + "-" + std::to_string(::getpid()) + "-" + test);
    std::filesystem::remove_all(m_root);
    std::filesystem::create_directories(m_root / "game");
    std::filesystem::create_directories(m_root / "runtime");
  }
  void TearDown() override { std::filesystem::remove_all(m_root); }

  bool Utf8() const { return GetParam(); }

  // system.ini of a game of the given size in the test's charset, booting
  // main.iet; `last` is one more line of [WINDOWS].
  void WriteSystemIni(int width, int height, const std::string& last) {
    Write("system.ini", "[WINDOWS]\nWIDTH=" + std::to_string(width) + "\nHEIGHT=" +
                            std::to_string(height) + "\nCHARSET=" +
                            (Utf8() ? "UTF-8" : "SHIFT_JIS") + "\nBOOT=main.iet\n" + last + "\n");
  }
  // Script text written in UTF-8 in a test, as the game's charset stores it.
  std::string Script(const std::string& utf8) const { return Utf8() ? utf8 : Utf8ToShiftJis(utf8); }
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(m_root / "game" / name, std::ios::binary) << bytes;
  }

  // Runs the program headless on the game with `options`; its standard error
  // goes to err.txt. Succeeds when it exits with 0.
  ::testing::AssertionResult RunProgram(const std::string& options) {
    const std::string command = "env XDG_RUNTIME_DIR=" + (m_root / "runtime").string() +
                                " " VELMORA_BINARY_DIR "/src/velmora --headless " + options +
                                " " + (m_root / "game").string() + " >/dev/null 2>" +
                                (m_root / "err.txt").string();
    const int status = std::system(command.c_str());
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << command;
  }

  // A picture of one colour in the game folder.
  void WritePicture(const std::string& name, int32_t width, int32_t height, uint32_t colour) {
    CSurface picture;
    ASSERT_FALSE(picture.Create(width, height, kFormatAlpha, 0));
    picture.Fill(colour);
    ASSERT_FALSE(CPng::SaveFile(picture, (m_root / "game" / name).string(), 2));
  }

  // Runs a 320 x 240 game whose script is `body` (UTF-8, converted to the
  // charset) followed by "f.after" and an idle loop, for `frames` frames with
  // the scripted `input`. The variables at the end; the log goes to m_log.
  std::map<std::string, std::string> RunScripted(const std::string& body, const std::string& input,
                                                 int frames, const std::string& screenshot = {}) {
    WriteSystemIni(320, 240, "NO_SAVE=1");
    Write("main.iet", Script(body +
                             "[var name=f.after data=1]\n"
                             "*idle\n[stop]\n[jump label=\"idle\"]\n"));
    return RunWithInput(input, frames, screenshot);
  }

  // Runs the game written so far for `frames` frames with the scripted
  // `input`. The variables at the end; the log goes to m_log.
  std::map<std::string, std::string> RunWithInput(const std::string& input, int frames,
                                                  const std::string& screenshot = {}) {
    Write("input.txt", input);
    const std::filesystem::path dump = m_root / "vars.txt";
    std::filesystem::remove(dump);
    std::string options = "--log-level 2 --frames " + std::to_string(frames) + " --input " +
                          (m_root / "game/input.txt").string() + " --dump-vars " + dump.string();
    if (!screenshot.empty()) options += " --screenshot " + screenshot;
    EXPECT_TRUE(RunProgram(options));
    m_log = ReadText(m_root / "err.txt");
    EXPECT_TRUE(std::filesystem::exists(dump)) << m_log;
    return ReadVariables(dump);
  }

  static std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // The variables of a --dump-vars file (name=value lines).
  static std::map<std::string, std::string> ReadVariables(const std::filesystem::path& path) {
    std::map<std::string, std::string> vars;
    std::istringstream lines(ReadText(path));
    std::string line;
    while (std::getline(lines, line)) {
      const size_t equals = line.find('=');
      if (equals != std::string::npos) vars[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return vars;
  }
  static std::unique_ptr<CSurface> ReadPng(const std::filesystem::path& path) {
    const std::vector<uint8_t> bytes = ReadAll(path);
    auto surface = std::make_unique<CSurface>();
    EXPECT_FALSE(CPng().Decode(*surface, bytes.data(), bytes.size(), nullptr)) << path;
    return surface;
  }

  std::filesystem::path m_root;
  std::string m_log;

 private:
  std::string m_prefix;
};

// Names the two instances of a CProgramTest suite.
inline std::string CharsetName(const ::testing::TestParamInfo<bool>& info) {
  return info.param ? "Utf8" : "ShiftJis";
}

}  // namespace velmora
