// The slider tag in real games: a knob dragged by the scripted mouse and by
// a finger along its background, the value in the variable dump after each
// step, and uidel. Every game runs in UTF-8 and in Shift_JIS.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "golden.h"
#include "program_fixture.h"

namespace velmora {
namespace {

// A 200 x 20 background at (60, 100) and a 20 x 20 knob: 180 pixels of
// travel. At 50 of 0-100 the knob's middle is at x = 160.
constexpr const char* kSlider =
    "[slider id=vol x=60 y=100 width=1 background_path=bg.png controller_path=knob.png "
    "var_min=VMIN var_max=VMAX var_name=f.vol]\n";

class SliderProgramTest : public CProgramTest {
 protected:
  SliderProgramTest() : CProgramTest("slider") {}

  void SetUp() override {
    CProgramTest::SetUp();
    WritePicture("bg.png", 200, 20, 0xFF406080);
    WritePicture("knob.png", 20, 20, 0xFFE0C040);
  }

  // The game sets f.vol to `start`, makes the slider (with the range) and
  // runs `after` before it stops.
  std::map<std::string, std::string> Run(const std::string& start, const std::string& range,
                                         const std::string& after, const std::string& input,
                                         int frames, const std::string& screenshot = {}) {
    WriteSystemIni(320, 240, "NO_SAVE=1");
    std::string slider = kSlider;
    slider.replace(slider.find("VMIN"), 4, range.substr(0, range.find(' ')));
    slider.replace(slider.find("VMAX"), 4, range.substr(range.find(' ') + 1));
    Write("main.iet", Script("[var name=f.vol data=" + start + "]\n" + slider + after +
                             "*idle\n[stop]\n[jump label=\"idle\"]\n"));
    return RunWithInput(input, frames, screenshot);
  }
};

TEST_P(SliderProgramTest, DraggingWritesTheVariableAtEachStep) {
  const std::string drag = "10 mousedown 160 110\n12 move 100 110\n14 move 319 110\n16 move 0 110\n"
                           "18 mouseup 0 110\n20 mousedown 300 50\n22 move 319 110\n";
  struct Step {
    int frames;
    const char* value;
  } steps[] = {
      {11, "50"},  // pressed: the first movement counts from the next frame
      // The knob's middle follows the pointer: (100.5 - 10 - 60) of 180.
      {13, "16"},
      {15, "100"},  // beyond the end: the last place where it fits
      {17, "0"},    // before the start
      {24, "0"},    // released; a press beside the background grabs nothing
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.frames);
    const auto vars = Run("50", "0 100", "", drag, step.frames);
    EXPECT_EQ(vars.at("f.vol"), step.value) << m_log;
  }
}

TEST_P(SliderProgramTest, RangesFingersAndRemoval) {
  struct Case {
    const char* what;
    const char* start;
    const char* range;
    const char* after;
    const char* input;
    const char* value;
  } cases[] = {
      // 100 of 50-150 puts the knob in the middle, where the press grabs it.
      {"an offset range", "100", "50 150", "", "10 mousedown 160 110\n12 move 319 110\n", "150"},
      // One finger is the left button.
      {"a finger", "50", "0 100", "", "10 touch down 0 160 110\n12 touch move 0 319 110\n", "100"},
      // At the minimum the knob's left half lies over the background's
      // first pixels; a press there grabs it too.
      {"the knob's left edge", "0", "0 100", "", "10 mousedown 61 110\n12 move 319 110\n", "100"},
      {"removed", "50", "0 100", "[uidel id=vol]\n", "10 mousedown 160 110\n12 move 319 110\n",
       "50"},
      {"uidel of another id", "50", "0 100", "[uidel id=other]\n",
       "10 mousedown 160 110\n12 move 319 110\n", "100"},
      // At the end of the travel the value is the maximum, however many
      // values share a pixel.
      {"a range wider than the travel", "0", "0 1000", "", "10 mousedown 61 110\n12 move 319 110\n",
       "1000"},
      // An empty range keeps the minimum.
      {"an empty range", "7", "7 7", "", "10 mousedown 70 110\n12 move 319 110\n", "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto vars = Run(c.start, c.range, c.after, c.input, 20);
    EXPECT_EQ(vars.at("f.vol"), c.value) << m_log;
  }
}

TEST_P(SliderProgramTest, ASliderWithoutADirectionIsAnError) {
  WriteSystemIni(320, 240, "NO_SAVE=1");
  Write("main.iet", Script("[slider id=a x=0 y=0 background_path=bg.png controller_path=knob.png]\n"
                           "[slider id=b width=1 background_path=none.png controller_path=knob.png]\n"
                           "[var name=f.after data=1]\n"));
  ASSERT_TRUE(RunProgram("--log-level 2 --frames 5"));
  const std::string log = ReadText(m_root / "err.txt");
  // The log is written in UTF-8 whatever the charset.
  const std::string message = "パラメータが不足しているか、間違っています。";
  const size_t first = log.find(message);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_NE(log.find(message, first + 1), std::string::npos) << log;
}

// The knob over its background, moved by a drag.
TEST_P(SliderProgramTest, Looks) {
  const std::string shot = (m_root / "slider.png").string();
  Run("50", "0 100", "", "10 mousedown 160 110\n12 move 100 110\n", 20, "15:" + shot);
  ExpectGolden(*ReadPng(shot), "slider_dragged");
}

INSTANTIATE_TEST_SUITE_P(Charsets, SliderProgramTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
