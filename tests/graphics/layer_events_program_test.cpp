// Picture buttons in real games: the program runs headless with scripted
// pointer input, and the scenario's variables (and a screenshot) tell which
// layer events fired. Every game is run in UTF-8 and in Shift_JIS.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "golden.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

// A layer name of two kanji whose second Shift_JIS byte is a backslash.
constexpr const char* kButtonName = "表示";

// The idle loop every game ends in: events jump or call away from it and
// come back.
constexpr const char* kIdle = "*idle\n[stop]\n[jump label=\"idle\"]\n";

class LayerEventsProgramTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    m_root = fs::temp_directory_path() /
             ("velmora-events-" + std::to_string(::getpid()) + "-" +
              ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(m_root);
    fs::create_directories(m_root / "game");
    fs::create_directories(m_root / "runtime");
  }
  void TearDown() override { fs::remove_all(m_root); }

  bool Utf8() const { return GetParam(); }
  // Script text written in UTF-8 here, stored in the game's charset.
  std::string Script(const std::string& utf8) const { return Utf8() ? utf8 : Utf8ToShiftJis(utf8); }

  // Runs main.iet (UTF-8 text) on a 320 x 240 screen for `frames` frames with
  // the scripted input; answers the variables the run left.
  std::map<std::string, std::string> Run(const std::string& main, const std::string& input,
                                         int frames, const std::string& screenshot = {}) {
    Write("system.ini", std::string("[WINDOWS]\nWIDTH=320\nHEIGHT=240\nCHARSET=") +
                            (Utf8() ? "UTF-8" : "SHIFT_JIS") + "\nBOOT=main.iet\nNO_SAVE=1\n");
    Write("main.iet", Script(main + kIdle));
    Write("input.txt", input);
    std::string command = "env XDG_RUNTIME_DIR=" + (m_root / "runtime").string() +
                          " " VELMORA_BINARY_DIR "/src/velmora --headless --log-level 2 --frames " +
                          std::to_string(frames) + " --input " + (m_root / "game/input.txt").string() +
                          " --dump-vars " + (m_root / "vars.txt").string();
    if (!screenshot.empty()) command += " --screenshot " + screenshot;
    command += " " + (m_root / "game").string() + " >/dev/null 2>" + (m_root / "err.txt").string();
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
    m_log = ReadText(m_root / "err.txt");
    std::map<std::string, std::string> vars;
    std::istringstream lines(ReadText(m_root / "vars.txt"));
    std::string line;
    while (std::getline(lines, line)) {
      const size_t equals = line.find('=');
      if (equals != std::string::npos) vars[line.substr(0, equals)] = line.substr(equals + 1);
    }
    return vars;
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(m_root / "game" / name, std::ios::binary) << bytes;
  }
  static std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  std::unique_ptr<CSurface> ReadPng(const fs::path& path) {
    const std::vector<uint8_t> bytes = ReadAll(path);
    auto surface = std::make_unique<CSurface>();
    EXPECT_FALSE(CPng().Decode(*surface, bytes.data(), bytes.size(), nullptr)) << path;
    return surface;
  }

  fs::path m_root;
  std::string m_log;
};

TEST_P(LayerEventsProgramTest, ButtonClicksJumpCallOrRunAHandlerTag) {
  const std::string button = kButtonName;
  const auto vars = Run(
      "[var name=f.jumped data=0][var name=f.called data=0][var name=f.handled data=0]\n"
      "[lyc id=\"bg\" width=\"320\" height=\"240\" color=\"000000\"]\n"
      "[lyc id=\"" + button + "\" width=\"40\" height=\"20\" color=\"ff0000\"]\n"
      "[lyprop id=\"" + button + "\" left=\"10\" top=\"10\"]\n"
      "[lyc id=\"b2\" width=\"40\" height=\"20\" color=\"00ff00\"]\n"
      "[lyprop id=\"b2\" left=\"60\" top=\"10\"]\n"
      "[lyc id=\"b3\" width=\"40\" height=\"20\" color=\"0000ff\"]\n"
      "[lyprop id=\"b3\" left=\"110\" top=\"10\"]\n"
      "[flip]\n"
      "[setonclick id=\"" + button + "\" label=\"jumped\"]\n"
      "[lyevent id=\"b2\" type=\"click\" mode=\"init\" label=\"called\" call=\"1\"]\n"
      "[setonclick id=\"b3\" handler=\"var\" name=\"f.handled\" data=\"1\"]\n"
      "[jump label=\"idle\"]\n"
      "*jumped\n[var name=f.jumped data=\"$f.jumped + 1\"][jump label=\"idle\"]\n"
      "*called\n[var name=f.called data=\"$f.called + 1\"][return]\n",
      // A click beside the buttons, then one on each.
      "10 click 200 100\n20 click 20 15\n30 click 70 15\n40 click 120 15\n", 60);
  EXPECT_EQ(vars.at("f.jumped"), "1") << m_log;
  EXPECT_EQ(vars.at("f.called"), "1") << m_log;
  EXPECT_EQ(vars.at("f.handled"), "1") << m_log;
}

TEST_P(LayerEventsProgramTest, DeletedHandlersAndDisabledEventsDoNotFire) {
  const auto vars = Run(
      "[var name=f.a data=0][var name=f.b data=0]\n"
      "[lyc id=\"a\" width=\"40\" height=\"20\" color=\"ff0000\"]\n"
      "[lyc id=\"b\" width=\"40\" height=\"20\" color=\"00ff00\"]\n"
      "[lyprop id=\"b\" left=\"100\"]\n"
      "[flip]\n"
      "[setonclick id=\"a\" label=\"a\"]\n"
      "[lyevent id=\"b\" type=\"click\" mode=\"init\" label=\"b\"]\n"
      "[jump label=\"idle\"]\n"
      "*a\n[var name=f.a data=\"$f.a + 1\"][delonclick id=\"a\"][jump label=\"idle\"]\n"
      "*b\n[var name=f.b data=\"$f.b + 1\"][lyevent id=\"b\" type=\"click\" mode=\"disable\"]"
      "[jump label=\"idle\"]\n",
      "10 click 5 5\n20 click 5 5\n30 click 105 5\n40 click 105 5\n", 60);
  EXPECT_EQ(vars.at("f.a"), "1") << m_log;
  EXPECT_EQ(vars.at("f.b"), "1") << m_log;
}

TEST_P(LayerEventsProgramTest, RolloverAndRolloutFireOnceEachAtTheEdge) {
  const auto vars = Run(
      "[var name=f.over data=0][var name=f.out data=0]\n"
      "[lyc id=\"" + std::string(kButtonName) + "\" width=\"40\" height=\"20\" color=\"ff0000\"]\n"
      "[lyprop id=\"" + std::string(kButtonName) + "\" left=\"100\" top=\"100\"]\n"
      "[flip]\n"
      "[setonrollover id=\"" + std::string(kButtonName) + "\" label=\"over\"]\n"
      "[setonrollout id=\"" + std::string(kButtonName) + "\" label=\"out\"]\n"
      "[jump label=\"idle\"]\n"
      "*over\n[var name=f.over data=\"$f.over + 1\"][jump label=\"idle\"]\n"
      "*out\n[var name=f.out data=\"$f.out + 1\"][jump label=\"idle\"]\n",
      // Outside, then across the left edge, about inside, and out at the
      // right edge (x 140 is the first column past the button).
      "5 move 50 105\n10 move 100 105\n15 move 120 110\n20 move 139 119\n25 move 140 110\n"
      "30 move 200 200\n",
      50);
  EXPECT_EQ(vars.at("f.over"), "1") << m_log;
  EXPECT_EQ(vars.at("f.out"), "1") << m_log;
}

TEST_P(LayerEventsProgramTest, ClickableThresholdLetsFaintPixelsThroughToTheLayerBelow) {
  // Alpha 127 and 128 with the threshold 128: the faint button lets the
  // click reach the background's handler.
  const auto vars = Run(
      "[var name=f.faint data=0][var name=f.solid data=0][var name=f.bg data=0]\n"
      "[lyc id=\"a\" width=\"320\" height=\"240\" color=\"000000\"]\n"
      "[lyc id=\"faint\" width=\"40\" height=\"20\" color=\"0x7fff0000\"]\n"
      "[lyprop id=\"faint\" left=\"10\" top=\"10\" clickablethreshold=\"128\"]\n"
      "[lyc id=\"solid\" width=\"40\" height=\"20\" color=\"0x80ff0000\"]\n"
      "[lyprop id=\"solid\" left=\"60\" top=\"10\" clickablethreshold=\"128\"]\n"
      "[flip]\n"
      "[setonclick id=\"faint\" label=\"faint\"]\n"
      "[setonclick id=\"solid\" label=\"solid\"]\n"
      "[setonclick id=\"a\" label=\"bg\"]\n"
      "[jump label=\"idle\"]\n"
      "*faint\n[var name=f.faint data=\"$f.faint + 1\"][jump label=\"idle\"]\n"
      "*solid\n[var name=f.solid data=\"$f.solid + 1\"][jump label=\"idle\"]\n"
      "*bg\n[var name=f.bg data=\"$f.bg + 1\"][jump label=\"idle\"]\n",
      "10 click 20 15\n20 click 70 15\n", 40);
  EXPECT_EQ(vars.at("f.faint"), "0") << m_log;
  EXPECT_EQ(vars.at("f.solid"), "1") << m_log;
  EXPECT_EQ(vars.at("f.bg"), "1") << m_log;
}

TEST_P(LayerEventsProgramTest, RotatedButtonHitsWhereItIsDrawn) {
  // 60 x 10 turned a quarter about its centre (80, 60): drawn over x 75-84,
  // y 30-89. (80, 35) lies only in the drawn shape, (55, 60) only in the
  // unturned rectangle, whose click falls to the background.
  const auto vars = Run(
      "[var name=f.button data=0][var name=f.bg data=0]\n"
      "[lyc id=\"a\" width=\"320\" height=\"240\" color=\"000000\"]\n"
      "[lyc id=\"turned\" width=\"60\" height=\"10\" color=\"ffff00\"]\n"
      "[lyprop id=\"turned\" left=\"50\" top=\"55\" rotate=\"90\"]\n"
      "[flip]\n"
      "[setonclick id=\"turned\" label=\"button\"]\n"
      "[setonclick id=\"a\" label=\"bg\"]\n"
      "[jump label=\"idle\"]\n"
      "*button\n[var name=f.button data=\"$f.button + 1\"][jump label=\"idle\"]\n"
      "*bg\n[var name=f.bg data=\"$f.bg + 1\"][jump label=\"idle\"]\n",
      "10 click 55 60\n20 click 80 35\n", 40);
  EXPECT_EQ(vars.at("f.button"), "1") << m_log;
  EXPECT_EQ(vars.at("f.bg"), "1") << m_log;
}

TEST_P(LayerEventsProgramTest, PenetrationLetsTheClickReachTheLayerBelow) {
  // "upper" is drawn over "lower" (names in byte order). The first click
  // reaches only the upper one; its handler registers itself again with
  // penetration, and the second click reaches both. The handlers are calls:
  // the upper one fires first, so its call is entered first and returns
  // last ("L" is written before "U").
  const auto vars = Run(
      "[var name=f.order data=\"\"]\n"
      "[lyc id=\"lower\" width=\"100\" height=\"100\" color=\"0000ff\"]\n"
      "[lyc id=\"upper\" width=\"50\" height=\"50\" color=\"ff0000\"]\n"
      "[flip]\n"
      "[setonclick id=\"lower\" label=\"lower\" call=\"1\"]\n"
      "[setonclick id=\"upper\" label=\"upper\" call=\"1\"]\n"
      "[jump label=\"idle\"]\n"
      "*upper\n[var name=f.order data=\"$f.order + 'U'\"]\n"
      "[setonclick id=\"upper\" label=\"upper\" call=\"1\" penetration=\"1\"][return]\n"
      "*lower\n[var name=f.order data=\"$f.order + 'L'\"][return]\n",
      "10 click 10 10\n20 click 10 10\n", 40);
  EXPECT_EQ(vars.at("f.order"), "ULU") << m_log;
}

TEST_P(LayerEventsProgramTest, DragsFollowThePointerWithinTheDragArea) {
  // "knob" may move with its left in 100-300 and top in 100-200; "free" has
  // an area of four zeros and follows the pointer anywhere. The click
  // handler of the draggable knob never fires.
  const auto vars = Run(
      "[var name=f.in data=0][var name=f.drags data=0][var name=f.outs data=0]"
      "[var name=f.clicks data=0]\n"
      "[lyc id=\"a\" width=\"320\" height=\"240\" color=\"000000\"]\n"
      "[lyc id=\"knob\" width=\"20\" height=\"20\" color=\"ff0000\"]\n"
      "[lyprop id=\"knob\" left=\"120\" top=\"120\" draggable=\"1\" dragarea=\"100,100,300,200\"]\n"
      "[lyc id=\"" + std::string(kButtonName) + "\" width=\"20\" height=\"20\" color=\"00ff00\"]\n"
      "[lyprop id=\"" + std::string(kButtonName) + "\" left=\"10\" top=\"10\" draggable=\"1\" "
      "dragarea=\"0,0,0,0\"]\n"
      "[flip]\n"
      "[setonclick id=\"knob\" label=\"click\"]\n"
      "[setondragin id=\"knob\" label=\"in\"]\n"
      "[setondrag id=\"knob\" label=\"drag\"]\n"
      "[setondragout id=\"knob\" label=\"out\"]\n"
      "[setondragout id=\"" + std::string(kButtonName) + "\" label=\"free\"]\n"
      "[jump label=\"idle\"]\n"
      "*click\n[var name=f.clicks data=\"$f.clicks + 1\"][jump label=\"idle\"]\n"
      "*in\n[var name=f.in data=\"$f.in + 1\"][jump label=\"idle\"]\n"
      "*drag\n[var name=f.drags data=\"$f.drags + 1\"][jump label=\"idle\"]\n"
      "*out\n[var name=f.outs data=\"$f.outs + 1\"]\n"
      "[var name=f.knob system=get_layer_info id=\"knob\"][jump label=\"idle\"]\n"
      "*free\n[var name=f.free system=get_layer_info id=\"" + std::string(kButtonName) + "\"]"
      "[jump label=\"idle\"]\n",
      // Held over frames 10-13 and moved far up and right in frame 12;
      // then the other layer dragged by (+50, +30).
      "10 mousedown 125 125\n12 move 319 20\n14 mouseup\n"
      "20 mousedown 15 15\n22 move 65 45\n24 mouseup\n",
      40, "30:" + (m_root / "dragged.png").string());
  EXPECT_EQ(vars.at("f.in"), "1") << m_log;
  EXPECT_EQ(vars.at("f.drags"), "3") << m_log;
  EXPECT_EQ(vars.at("f.outs"), "1") << m_log;
  EXPECT_EQ(vars.at("f.clicks"), "0") << m_log;
  EXPECT_EQ(vars.at("f.knob.left"), "300") << m_log;
  EXPECT_EQ(vars.at("f.knob.top"), "100") << m_log;
  EXPECT_EQ(vars.at("f.free.left"), "60") << m_log;
  EXPECT_EQ(vars.at("f.free.top"), "40") << m_log;
  ExpectGolden(*ReadPng(m_root / "dragged.png"), "layer_events_dragged");
}

TEST_P(LayerEventsProgramTest, AnEventWhileHiddenRunsWhenTheHideEnds) {
  // The pointer enters the button while the message windows are hidden
  // (space at the click wait). The rollover is held back; space again ends
  // the hide and runs it, and its jump ends the click wait the script has
  // gone back to. Fired at once, the jump would have been left waiting.
  const auto vars = Run(
      "[var name=f.over data=0][var name=f.after data=0][hide]\n"
      "[lyc id=\"" + std::string(kButtonName) + "\" width=\"40\" height=\"20\" color=\"ff0000\"]\n"
      "[lyprop id=\"" + std::string(kButtonName) + "\" left=\"100\" top=\"100\"]\n"
      "[flip]\n"
      "[setonrollover id=\"" + std::string(kButtonName) + "\" label=\"over\"]\n"
      "[@]\n"
      "[var name=f.after data=1]\n"
      "[jump label=\"idle\"]\n"
      "*over\n[var name=f.over data=1][jump label=\"idle\"]\n",
      "5 move 10 10\n10 key space\n20 move 110 110\n30 key space\n", 50);
  EXPECT_EQ(vars.at("f.over"), "1") << m_log;
  EXPECT_EQ(vars.at("f.after"), "0") << m_log;
}

TEST_P(LayerEventsProgramTest, LayerEventTagsOnMissingLayersDoNotStopTheGame) {
  const auto vars = Run(
      "[lyevent id=\"none\" type=\"click\" mode=\"init\" label=\"x\"]\n"
      "[setonclick id=\"none\" label=\"x\"]\n"
      "[delonclick id=\"none\"]\n"
      "[lydrag id=\"none\"]\n"
      "[lyedit id=\"none\" mode=\"negative\"]\n"
      "[var name=f.done data=1]\n"
      "*x\n",
      "", 10);
  EXPECT_EQ(vars.at("f.done"), "1") << m_log;
  // setonclick, lydrag and lyedit report the missing layer; lyevent and
  // delonclick stay silent.
  const std::string message = "指定されたレイヤーが見つかりません。";
  size_t count = 0;
  for (size_t at = m_log.find(message); at != std::string::npos;
       at = m_log.find(message, at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 3u) << m_log;
}

INSTANTIATE_TEST_SUITE_P(Charsets, LayerEventsProgramTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Utf8" : "ShiftJis"; });

}  // namespace
}  // namespace velmora
