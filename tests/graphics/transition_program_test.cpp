// Runs the program headless on a small game that crossfades and then wipes
// by a rule image between scenes, and compares the screenshots at the start,
// middle and end of each transition, and the picture savess writes, with
// golden pictures, in both charsets.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "golden.h"
#include "graphics/png.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class TransitionProgramTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    m_root = fs::temp_directory_path() /
             ("velmora-trans-" + std::to_string(::getpid()) + "-" + (GetParam() ? "u" : "s"));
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

TEST_P(TransitionProgramTest, CrossfadeAndRuleWipeFrameByFrame) {
  const bool utf8 = GetParam();
  // A layer named "表示" (in Shift_JIS its second byte is a backslash) and a
  // saved picture named "画面".
  const std::string layer = utf8 ? "\xE8\xA1\xA8\xE7\xA4\xBA" : "\x95\x5C\x8E\xA6";
  const std::string saved = utf8 ? "\xE7\x94\xBB\xE9\x9D\xA2" : "\x89\xE6\x96\xCA";
  Write("system.ini", std::string("[WINDOWS]\nWIDTH=64\nHEIGHT=48\nCHARSET=") +
                          (utf8 ? "UTF-8" : "SHIFT_JIS") + "\nBOOT=main.iet\nSAVEPATH=save\n");
  // A 16 x 12 diagonal ramp, repeated over the screen.
  CSurface rule;
  ASSERT_FALSE(rule.Create(16, 12, kFormatGrey, 0));
  for (int32_t y = 0; y < 12; ++y) {
    for (int32_t x = 0; x < 16; ++x) rule.GetRow(y)[x] = static_cast<uint8_t>((x + y) * 255 / 26);
  }
  std::vector<uint8_t> rule_png;
  ASSERT_FALSE(CPng::Save(rule, rule_png));
  Write("rule.png", std::string(rule_png.begin(), rule_png.end()));
  // Frame k runs at 10000 + k * 1000 / 60 ms. The crossfade is made in
  // frame 4 and runs from frame 5 to 35; the wipe is made in frame 35 and
  // runs from frame 36 to 66.
  Write("main.iet",
        "[lyc id=\"bg\" width=\"64\" height=\"48\" color=\"0x3366cc\"]\n"
        "[lyc id=\"" + layer + "\" width=\"20\" height=\"10\" color=\"0xff0000\"]\n"
        "[lyprop id=\"" + layer + "\" left=\"6\" top=\"6\"]\n"
        "[flip]\n"
        "[wait time=\"50\"]\n"
        "[lyc id=\"bg\" width=\"64\" height=\"48\" color=\"0xffcc00\"]\n"
        "[lyprop id=\"" + layer + "\" left=\"36\" top=\"30\"]\n"
        "[trans type=\"1\" time=\"500\"]\n"
        "[lyc id=\"bg\" width=\"64\" height=\"48\" color=\"0x22aa44\"]\n"
        "[lyprop id=\"" + layer + "\" left=\"20\" top=\"20\"]\n"
        "[trans type=\"2\" rule=\"rule.png\" vague=\"24\" time=\"500\"]\n"
        "[wait time=\"50\"]\n"
        "[takess]\n"
        "[savess file=\"" + saved + "\" width=\"32\" height=\"24\"]\n"
        "[wait time=\"50\"]\n");
  const struct {
    int frame;
    const char* golden;
  } shots[] = {{5, "trans_fade_start"}, {20, "trans_fade_mid"}, {36, "trans_rule_start"},
               {51, "trans_rule_mid"},  {70, "trans_rule_end"}};
  std::string command = "env XDG_RUNTIME_DIR=" + (m_root / "runtime").string() + " " VELMORA_BINARY_DIR
                        "/src/velmora --headless --frames 100";
  for (const auto& shot : shots) {
    command += " --screenshot " + std::to_string(shot.frame) + ":" + (m_root / shot.golden).string() + ".png";
  }
  command += " " + (m_root / "game").string() + " >/dev/null 2>" + (m_root / "err.txt").string();
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.golden);
    ExpectGolden(*ReadPng(m_root / (std::string(shot.golden) + ".png")), shot.golden);
  }
  // The end of the crossfade is where the wipe starts.
  ExpectGolden(*ReadPng(m_root / "trans_rule_start.png"), "trans_fade_end");
  ExpectGolden(*ReadPng(m_root / "game" / "save" / "\xE7\x94\xBB\xE9\x9D\xA2.png"), "trans_saved");
}

INSTANTIATE_TEST_SUITE_P(Charsets, TransitionProgramTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Utf8" : "ShiftJis"; });

}  // namespace
}  // namespace velmora
