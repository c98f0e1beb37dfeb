// Picture buttons in real games: the program runs headless with scripted
// pointer input, and the scenario's variables (and a screenshot) tell which
// layer events fired. Every game is run in UTF-8 and in Shift_JIS.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace velmora {
namespace {

// A layer name of two kanji whose second Shift_JIS byte is a backslash.
constexpr const char* kButtonName = "表示";

// The idle loop every game ends in: events jump or call away from it and
// come back.
constexpr const char* kIdle = "*idle\n[stop]\n[jump label=\"idle\"]\n";

// Script pieces the games are made of. Box: a layer of one colour, placed
// with `props` (lyprop attributes) when given.
std::string Box(const std::string& id, int width, int height, const std::string& color,
                const std::string& props = {}) {
  std::string text = "[lyc id=\"" + id + "\" width=\"" + std::to_string(width) + "\" height=\"" +
                     std::to_string(height) + "\" color=\"" + color + "\"]\n";
  if (!props.empty()) text += "[lyprop id=\"" + id + "\" " + props + "]\n";
  return text;
}

// A handler tag naming `id` and `label`, with `more` attributes after them.
std::string On(const std::string& tag, const std::string& id, const std::string& label,
               const std::string& more = {}) {
  return "[" + tag + " id=\"" + id + "\" label=\"" + label + "\"" + (more.empty() ? "" : " ") +
         more + "]\n";
}

// The variables f.<name> set to 0, on one line without its end.
std::string Zeroed(std::initializer_list<const char*> names) {
  std::string text;
  for (const char* name : names) text += "[var name=f." + std::string(name) + " data=0]";
  return text;
}

// A handler label that counts its runs in f.<name> and goes back to idle.
std::string Counter(const std::string& label, const std::string& name) {
  return "*" + label + "\n[var name=f." + name + " data=\"$f." + name +
         " + 1\"][jump label=\"idle\"]\n";
}

class LayerEventsProgramTest : public CProgramTest {
 protected:
  LayerEventsProgramTest() : CProgramTest("events") {}

  // Runs main.iet (UTF-8 text) on a 320 x 240 screen for `frames` frames with
  // the scripted input; answers the variables the run left.
  std::map<std::string, std::string> Run(const std::string& main, const std::string& input,
                                         int frames, const std::string& screenshot = {}) {
    WriteSystemIni(320, 240, "NO_SAVE=1");
    Write("main.iet", Script(main + kIdle));
    Write("input.txt", input);
    std::string options = "--log-level 2 --frames " + std::to_string(frames) + " --input " +
                          (m_root / "game/input.txt").string() + " --dump-vars " +
                          (m_root / "vars.txt").string();
    if (!screenshot.empty()) options += " --screenshot " + screenshot;
    EXPECT_TRUE(RunProgram(options));
    m_log = ReadText(m_root / "err.txt");
    return ReadVariables(m_root / "vars.txt");
  }

  // Runs the game as Run does and checks each expected variable's value.
  void ExpectVars(const std::string& main, const std::string& input, int frames,
                  const std::map<std::string, std::string>& expected,
                  const std::string& screenshot = {}) {
    const auto vars = Run(main, input, frames, screenshot);
    for (const auto& [name, value] : expected) {
      const auto found = vars.find(name);
      if (found == vars.end()) {
        ADD_FAILURE() << name << " not set\n" << m_log;
      } else {
        EXPECT_EQ(found->second, value) << name << "\n" << m_log;
      }
    }
  }
};

TEST_P(LayerEventsProgramTest, ButtonClicksJumpCallOrRunAHandlerTag) {
  const std::string button = kButtonName;
  ExpectVars(Zeroed({"jumped", "called", "handled"}) + "\n" + Box("bg", 320, 240, "000000") +
                 Box(button, 40, 20, "ff0000", "left=\"10\" top=\"10\"") +
                 Box("b2", 40, 20, "00ff00", "left=\"60\" top=\"10\"") +
                 Box("b3", 40, 20, "0000ff", "left=\"110\" top=\"10\"") + "[flip]\n" +
                 On("setonclick", button, "jumped") +
                 "[lyevent id=\"b2\" type=\"click\" mode=\"init\" label=\"called\" call=\"1\"]\n"
                 "[setonclick id=\"b3\" handler=\"var\" name=\"f.handled\" data=\"1\"]\n"
                 "[jump label=\"idle\"]\n" +
                 Counter("jumped", "jumped") +
                 "*called\n[var name=f.called data=\"$f.called + 1\"][return]\n",
             // A click beside the buttons, then one on each.
             "10 click 200 100\n20 click 20 15\n30 click 70 15\n40 click 120 15\n", 60,
             {{"f.jumped", "1"}, {"f.called", "1"}, {"f.handled", "1"}});
}

TEST_P(LayerEventsProgramTest, DeletedHandlersAndDisabledEventsDoNotFire) {
  ExpectVars(Zeroed({"a", "b"}) + "\n" + Box("a", 40, 20, "ff0000") +
                 Box("b", 40, 20, "00ff00", "left=\"100\"") + "[flip]\n" +
                 On("setonclick", "a", "a") +
                 "[lyevent id=\"b\" type=\"click\" mode=\"init\" label=\"b\"]\n"
                 "[jump label=\"idle\"]\n"
                 "*a\n[var name=f.a data=\"$f.a + 1\"][delonclick id=\"a\"][jump label=\"idle\"]\n"
                 "*b\n[var name=f.b data=\"$f.b + 1\"]"
                 "[lyevent id=\"b\" type=\"click\" mode=\"disable\"][jump label=\"idle\"]\n",
             "10 click 5 5\n20 click 5 5\n30 click 105 5\n40 click 105 5\n", 60,
             {{"f.a", "1"}, {"f.b", "1"}});
}

TEST_P(LayerEventsProgramTest, RolloverAndRolloutFireOnceEachAtTheEdge) {
  ExpectVars(Zeroed({"over", "out"}) + "\n" +
                 Box(kButtonName, 40, 20, "ff0000", "left=\"100\" top=\"100\"") + "[flip]\n" +
                 On("setonrollover", kButtonName, "over") + On("setonrollout", kButtonName, "out") +
                 "[jump label=\"idle\"]\n" + Counter("over", "over") + Counter("out", "out"),
             // Outside, then across the left edge, about inside, and out at the
             // right edge (x 140 is the first column past the button).
             "5 move 50 105\n10 move 100 105\n15 move 120 110\n20 move 139 119\n25 move 140 110\n"
             "30 move 200 200\n",
             50, {{"f.over", "1"}, {"f.out", "1"}});
}

TEST_P(LayerEventsProgramTest, ClickableThresholdLetsFaintPixelsThroughToTheLayerBelow) {
  // Alpha 127 and 128 with the threshold 128: the faint button lets the
  // click reach the background's handler.
  ExpectVars(
      Zeroed({"faint", "solid", "bg"}) + "\n" + Box("a", 320, 240, "000000") +
          Box("faint", 40, 20, "0x7fff0000", "left=\"10\" top=\"10\" clickablethreshold=\"128\"") +
          Box("solid", 40, 20, "0x80ff0000", "left=\"60\" top=\"10\" clickablethreshold=\"128\"") +
          "[flip]\n" + On("setonclick", "faint", "faint") + On("setonclick", "solid", "solid") +
          On("setonclick", "a", "bg") + "[jump label=\"idle\"]\n" + Counter("faint", "faint") +
          Counter("solid", "solid") + Counter("bg", "bg"),
      "10 click 20 15\n20 click 70 15\n", 40, {{"f.faint", "0"}, {"f.solid", "1"}, {"f.bg", "1"}});
}

TEST_P(LayerEventsProgramTest, RotatedButtonHitsWhereItIsDrawn) {
  // 60 x 10 turned a quarter about its centre (80, 60): drawn over x 75-84,
  // y 30-89. (80, 35) lies only in the drawn shape, (55, 60) only in the
  // unturned rectangle, whose click falls to the background.
  ExpectVars(Zeroed({"button", "bg"}) + "\n" + Box("a", 320, 240, "000000") +
                 Box("turned", 60, 10, "ffff00", "left=\"50\" top=\"55\" rotate=\"90\"") +
                 "[flip]\n" + On("setonclick", "turned", "button") + On("setonclick", "a", "bg") +
                 "[jump label=\"idle\"]\n" + Counter("button", "button") + Counter("bg", "bg"),
             "10 click 55 60\n20 click 80 35\n", 40, {{"f.button", "1"}, {"f.bg", "1"}});
}

TEST_P(LayerEventsProgramTest, PenetrationLetsTheClickReachTheLayerBelow) {
  // "upper" is drawn over "lower" (names in byte order). The first click
  // reaches only the upper one; its handler registers itself again with
  // penetration, and the second click reaches both. The handlers are calls:
  // the upper one fires first, so its call is entered first and returns
  // last ("L" is written before "U").
  ExpectVars("[var name=f.order data=\"\"]\n" + Box("lower", 100, 100, "0000ff") +
                 Box("upper", 50, 50, "ff0000") + "[flip]\n" +
                 On("setonclick", "lower", "lower", "call=\"1\"") +
                 On("setonclick", "upper", "upper", "call=\"1\"") +
                 "[jump label=\"idle\"]\n"
                 "*upper\n[var name=f.order data=\"$f.order + 'U'\"]\n"
                 "[setonclick id=\"upper\" label=\"upper\" call=\"1\" penetration=\"1\"][return]\n"
                 "*lower\n[var name=f.order data=\"$f.order + 'L'\"][return]\n",
             "10 click 10 10\n20 click 10 10\n", 40, {{"f.order", "ULU"}});
}

TEST_P(LayerEventsProgramTest, DragsFollowThePointerWithinTheDragArea) {
  // "knob" may move with its left in 100-300 and top in 100-200; "free" has
  // an area of four zeros and follows the pointer anywhere. The click
  // handler of the draggable knob never fires.
  ExpectVars(Zeroed({"in", "drags", "outs", "clicks"}) + "\n" + Box("a", 320, 240, "000000") +
                 Box("knob", 20, 20, "ff0000",
                     "left=\"120\" top=\"120\" draggable=\"1\" dragarea=\"100,100,300,200\"") +
                 Box(kButtonName, 20, 20, "00ff00",
                     "left=\"10\" top=\"10\" draggable=\"1\" dragarea=\"0,0,0,0\"") +
                 "[flip]\n" + On("setonclick", "knob", "click") + On("setondragin", "knob", "in") +
                 On("setondrag", "knob", "drag") + On("setondragout", "knob", "out") +
                 On("setondragout", kButtonName, "free") + "[jump label=\"idle\"]\n" +
                 Counter("click", "clicks") + Counter("in", "in") + Counter("drag", "drags") +
                 "*out\n[var name=f.outs data=\"$f.outs + 1\"]\n"
                 "[var name=f.knob system=get_layer_info id=\"knob\"][jump label=\"idle\"]\n"
                 "*free\n[var name=f.free system=get_layer_info id=\"" +
                 std::string(kButtonName) + "\"][jump label=\"idle\"]\n",
             // Held over frames 10-13 and moved far up and right in frame 12;
             // then the other layer dragged by (+50, +30).
             "10 mousedown 125 125\n12 move 319 20\n14 mouseup\n"
             "20 mousedown 15 15\n22 move 65 45\n24 mouseup\n",
             40,
             {{"f.in", "1"},
              {"f.drags", "3"},
              {"f.outs", "1"},
              {"f.clicks", "0"},
              {"f.knob.left", "300"},
              {"f.knob.top", "100"},
              {"f.free.left", "60"},
              {"f.free.top", "40"}},
             "30:" + (m_root / "dragged.png").string());
  ExpectGolden(*ReadPng(m_root / "dragged.png"), "layer_events_dragged");
}

TEST_P(LayerEventsProgramTest, AnEventWhileHiddenRunsWhenTheHideEnds) {
  // The pointer enters the button while the message windows are hidden
  // (space at the click wait). The rollover is held back; space again ends
  // the hide and runs it, and its jump ends the click wait the script has
  // gone back to. Fired at once, the jump would have been left waiting.
  ExpectVars(Zeroed({"over", "after"}) + "[hide]\n" +
                 Box(kButtonName, 40, 20, "ff0000", "left=\"100\" top=\"100\"") + "[flip]\n" +
                 On("setonrollover", kButtonName, "over") +
                 "[@]\n"
                 "[var name=f.after data=1]\n"
                 "[jump label=\"idle\"]\n"
                 "*over\n[var name=f.over data=1][jump label=\"idle\"]\n",
             "5 move 10 10\n10 key space\n20 move 110 110\n30 key space\n", 50,
             {{"f.over", "1"}, {"f.after", "0"}});
}

TEST_P(LayerEventsProgramTest, LayerEventTagsOnMissingLayersDoNotStopTheGame) {
  ExpectVars("[lyevent id=\"none\" type=\"click\" mode=\"init\" label=\"x\"]\n" +
                 On("setonclick", "none", "x") +
                 "[delonclick id=\"none\"]\n"
                 "[lydrag id=\"none\"]\n"
                 "[lyedit id=\"none\" mode=\"negative\"]\n"
                 "[var name=f.done data=1]\n"
                 "*x\n",
             "", 10, {{"f.done", "1"}});
  // setonclick, lydrag and lyedit report the missing layer; lyevent and
  // delonclick stay silent.
  const std::string message = "指定されたレイヤーが見つかりません。";
  size_t count = 0;
  for (size_t at = m_log.find(message); at != std::string::npos; at = m_log.find(message, at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 3u) << m_log;
}

INSTANTIATE_TEST_SUITE_P(Charsets, LayerEventsProgramTest, ::testing::Values(true, false),
                         CharsetName);

}  // namespace
}  // namespace velmora
