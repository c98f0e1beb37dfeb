// Message text in the real program, run headless: a line appears over the
// frames at its set speed, a click completes it, the next click goes on,
// and a page wait clears the page. The game draws with a pre-rendered font
// written by the test, so the pictures are the same on every machine, and
// the Shift_JIS and UTF-8 games must give the very same pictures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../graphics/golden.h"
#include "test_font.h"
#include "graphics/png.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class TextProgramTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    m_root = fs::temp_directory_path() /
             ("velmora-text-" + std::to_string(::getpid()) + "-" + (GetParam() ? "u" : "s"));
    fs::remove_all(m_root);
    fs::create_directories(m_root / "game");
    fs::create_directories(m_root / "runtime");
  }
  void TearDown() override { fs::remove_all(m_root); }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(m_root / "game" / name, std::ios::binary) << bytes;
  }
  std::unique_ptr<CSurface> ReadPng(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    auto surface = std::make_unique<CSurface>();
    EXPECT_FALSE(CPng().Decode(*surface, bytes.data(), bytes.size(), nullptr)) << path;
    return surface;
  }

  fs::path m_root;
};

TEST_P(TextProgramTest, TextAppearsWaitsForClicksAndClearsThePage) {
  const bool utf8 = GetParam();
  const std::vector<uint8_t> font = TestFont(utf8);
  Write("vtest_16.rft", std::string(font.begin(), font.end()));
  Write("system.ini", std::string("[WINDOWS]\nWIDTH=160\nHEIGHT=60\nCHARSET=") +
                          (utf8 ? "UTF-8" : "SHIFT_JIS") + "\nBOOT=main.iet\nNO_SAVE=1\n");
  const std::string script =
      "[lyc id=\"bg\" width=\"160\" height=\"60\" color=\"0x203040\"]\n"
      "[fontdefault face=\"vtest\" size=\"16\" rubysize=\"0\" width=\"140\" height=\"50\" "
      "left=\"10\" top=\"5\" color=\"ffcc00\"]\n"
      "[chgmsg id=\"msg\" layered=\"1\"]\n"
      "[scetween mode=\"add\" type=\"in\" param=\"alpha\" diff=\"-255\" time=\"1\" delay=\"100\"]\n"
      "[flip]\n"
      "あいうえお。かきく@\n"
      "けこ@\n"
      "[rp]\n"
      "次のページ@\n";
  Write("main.iet", utf8 ? script : Utf8ToShiftJis(script));
  Write("clicks.txt", "20 click\n30 click\n50 click\n");
  const std::vector<std::pair<int, std::string>> shots = {
      {10, "appearing"}, {21, "completed"}, {25, "still_waiting"},
      {45, "next_line"}, {65, "next_page"}};
  std::string command = "env XDG_RUNTIME_DIR=" + (m_root / "runtime").string() +
                        " " VELMORA_BINARY_DIR "/src/velmora --headless --frames 70 --input " +
                        (m_root / "game" / "clicks.txt").string();
  for (const auto& [frame, name] : shots) {
    command += " --screenshot " + std::to_string(frame) + ":" + (m_root / (name + ".png")).string();
  }
  command += " " + (m_root / "game").string() + " >/dev/null 2>" + (m_root / "err.txt").string();
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  for (const auto& [frame, name] : shots) {
    SCOPED_TRACE(name);
    ExpectGoldenIn("tests/text/golden", *ReadPng(m_root / (name + ".png")), "text_" + name);
  }
}

INSTANTIATE_TEST_SUITE_P(Charsets, TextProgramTest, ::testing::Values(false, true),
                         [](const auto& test_info) { return test_info.param ? "Utf8" : "ShiftJis"; });

}  // namespace
}  // namespace velmora
