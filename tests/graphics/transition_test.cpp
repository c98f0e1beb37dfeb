// Screen transitions in a running engine: trans as a crossfade and as a rule
// wipe drawn frame by frame, the script's wait and how clicks and skipping
// end it, the immediate and empty forms, and bad rule images and times.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "display_engine.h"
#include "engine/wait_reason.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kBlue = 0x0000FF;

// A red screen shown, a blue one on the edit pages, then `trans`.
std::string Scene(const std::string& trans) {
  return "[lyc id=\"bg\" width=\"64\" height=\"48\" color=\"0xff0000\"][flip]"
         "[lyc id=\"bg\" width=\"64\" height=\"48\" color=\"0x0000ff\"]" +
         trans + "[debugprint data=done][stop]";
}

using TransitionTest = DisplayEngineTest;

TEST_F(TransitionTest, CrossfadeMovesEveryPixelWithTheClockAndThenCommits) {
  StartDisplay(Scene("[trans type=\"1\" time=\"1000\"]"));
  Frames(1);
  // The tween starts with the next frame: the old screen alone.
  EXPECT_EQ(Pixel(10, 10), kRed);
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitTransition);
  EXPECT_EQ(Stage().GetTransition().GetState(), CStageTransition::kCrossfade);
  // Frame 31 is 500 ms after frame 1: opacity 128 of 255.
  Frames(31);
  EXPECT_EQ(Pixel(10, 10), 0x7F007Fu);
  EXPECT_EQ(Pixel(63, 47), 0x7F007Fu);
  EXPECT_TRUE(Printed().empty());
  // Frame 61 is 1000 ms after frame 1: the end commits the tree and the
  // script goes on in the same frame.
  Frames(29);
  EXPECT_NE(Pixel(10, 10), kBlue);
  EXPECT_TRUE(Printed().empty());
  Frames(1);
  EXPECT_EQ(Pixel(10, 10), kBlue);
  EXPECT_FALSE(Stage().GetTransition().IsRunning());
  EXPECT_THAT(Printed(), ElementsAre("done"));
  EXPECT_EQ(Var("s.clickskip"), "");
}

// A set drawn through an off-screen image keeps its old picture on the old
// side of a transition until the end, in either off-screen format.
TEST_F(TransitionTest, AnOffScreenSetKeepsItsOldPictureUntilTheEnd) {
  // Drawn with alpha (format 2), full opacity gives 254 of 255.
  for (const auto& [mode, full] : {std::pair{"1", 0xFE}, std::pair{"2", 0xFF}}) {
    SCOPED_TRACE(mode);
    m_host->lines.clear();
    m_frame = 0;
    StartDisplay(std::string("[lyc id=\"s.c\" width=\"64\" height=\"48\" color=\"0xff0000\"]"
                             "[lyprop id=\"s\" intermediate_render=\"") +
                 mode +
                 "\"][flip]"
                 "[lyc id=\"s.c\" width=\"64\" height=\"48\" color=\"0x0000ff\"]"
                 "[trans type=\"1\" time=\"1000\"][debugprint data=done][stop]");
    const uint32_t red = static_cast<uint32_t>(full) << 16;
    const uint32_t blue = static_cast<uint32_t>(full);
    Frames(1);
    EXPECT_EQ(Pixel(10, 10), red);
    // The frame after the capture still shows the old picture nearly alone.
    Frames(1);
    EXPECT_GT(Pixel(10, 10) >> 16, 0xF0u);
    EXPECT_LT(Pixel(10, 10) & 0xFF, 0x10u);
    // Half way: half of each, all over the screen.
    Frames(30);
    for (const auto& [x, y] : {std::pair{10, 10}, std::pair{63, 47}}) {
      const uint32_t pixel = Pixel(x, y);
      EXPECT_NEAR(static_cast<int>(pixel >> 16), 0x7F, 2) << x << "," << y;
      EXPECT_EQ((pixel >> 8) & 0xFF, 0u) << x << "," << y;
      EXPECT_NEAR(static_cast<int>(pixel & 0xFF), 0x7F, 2) << x << "," << y;
    }
    Frames(30);
    EXPECT_EQ(Pixel(10, 10), blue);
    EXPECT_THAT(Printed(), ElementsAre("done"));
  }
}

TEST_F(TransitionTest, ZeroTimeEndsInTheFrameAfterItsTweenStartsButStillWaits) {
  StartDisplay(Scene("[trans type=\"1\" time=\"0\"]"));
  // The tween starts in frame 1 and, having no duration, ends in frame 2.
  Frames(2);
  EXPECT_TRUE(Printed().empty());
  EXPECT_EQ(Pixel(0, 0), kRed);
  Frames(1);
  EXPECT_EQ(Pixel(0, 0), kBlue);
  EXPECT_THAT(Printed(), ElementsAre("done"));
}

// How the script waits, by the input parameter and skipping, and whether a
// click ends the transition at once.
struct CWaitCase {
  const char* input;
  bool skipping;
  int32_t reason;
  bool click_ends;
};

class TransitionWaitTest : public DisplayEngineTest, public ::testing::WithParamInterface<CWaitCase> {};

TEST_P(TransitionWaitTest, WaitsAndEndsEarlyOnlyWhereItMay) {
  const CWaitCase& c = GetParam();
  StartDisplay(Scene(std::string("[trans type=\"1\" time=\"1000\" ") + c.input + "]"));
  if (c.skipping) {
    // Command skip that goes on through unread text.
    m_engine->GetModes().skip_allowed = true;
    m_engine->GetModes().skip_unread = true;
    m_engine->SwitchCommandSkip(true, true);
  }
  Frames(1);
  EXPECT_EQ(m_engine->GetWaitReason(), c.reason);
  if (c.skipping) {
    // Skipping ends an interruptible transition in the next frame; the
    // script goes on in the one after.
    Frames(1);
    EXPECT_EQ(Pixel(5, 5), kBlue);
    EXPECT_EQ(Var("s.clickskip"), "1");
    Frames(1);
    EXPECT_THAT(Printed(), ElementsAre("done"));
    return;
  }
  Frames(5);
  ClickFrames();
  if (c.click_ends) {
    EXPECT_EQ(Pixel(5, 5), kBlue);
    EXPECT_THAT(Printed(), ElementsAre("done"));
    EXPECT_EQ(Var("s.clickskip"), "1");
    EXPECT_FALSE(Stage().GetTransition().IsRunning());
  } else {
    EXPECT_NE(Pixel(5, 5), kBlue);
    EXPECT_NE(Pixel(5, 5), kRed);
    EXPECT_TRUE(Printed().empty());
    Frames(60);
    EXPECT_EQ(Pixel(5, 5), kBlue);
    EXPECT_THAT(Printed(), ElementsAre("done"));
    EXPECT_EQ(Var("s.clickskip"), "");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, TransitionWaitTest,
    ::testing::Values(CWaitCase{"", false, kWaitTransition, true},
                      CWaitCase{"input=\"0\"", false, kWaitCondition, false},
                      CWaitCase{"input=\"2\"", false, kWaitCondition, false},
                      CWaitCase{"input=\"2\"", true, kWaitTransition, true},
                      CWaitCase{"input=\"9\"", false, kWaitTransition, true}),
    [](const auto& test_info) { return "Case" + std::to_string(test_info.index); });

TEST_F(TransitionTest, TypeZeroCommitsAtOnceAndWaitsOneFrame) {
  StartDisplay(Scene("[trans type=\"0\"]"));
  Frames(1);
  EXPECT_EQ(Pixel(0, 0), kBlue);
  EXPECT_TRUE(Printed().empty());
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitCondition);
  Frames(1);
  EXPECT_THAT(Printed(), ElementsAre("done"));
}

TEST_F(TransitionTest, OtherTypesLeaveTheEditPagesAndDoNotWait) {
  for (const char* trans : {"[trans]", "[trans type=\"3\" time=\"100\"]", "[trans type=\"\"]"}) {
    SCOPED_TRACE(trans);
    m_host->lines.clear();
    StartDisplay(Scene(trans));
    m_frame = 0;
    Frames(10);
    EXPECT_EQ(Pixel(0, 0), kRed);
    EXPECT_THAT(Printed(), ElementsAre("done"));
    EXPECT_FALSE(Stage().GetTransition().IsRunning());
  }
}


class RuleTransitionTest : public DisplayEngineTest {
 protected:
  void WriteRule(const std::string& name, int32_t width, int32_t height) {
    CSurface rule;
    ASSERT_FALSE(rule.Create(width, height, kFormatGrey, 0));
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) rule.GetRow(y)[x] = static_cast<uint8_t>((x + 16 * y) & 255);
    }
    WritePng(name, rule);
  }
  static int32_t RuleAt(int32_t x, int32_t y) { return (x % 16) + 16 * (y % 16); }
};

TEST_F(RuleTransitionTest, DarkRuleValuesShowTheNewScreenFirstWithASoftEdge) {
  WriteRule("rule.png", 16, 16);
  StartDisplay(Scene("[trans type=\"2\" rule=\"rule.png\" vague=\"16\" time=\"1000\"]"));
  Frames(1);
  EXPECT_EQ(Pixel(0, 0), kRed);
  EXPECT_EQ(Stage().GetTransition().GetRulePosition(), -16);
  Frames(30);
  const int32_t p = Stage().GetTransition().GetRulePosition();
  const int32_t v = 16;
  ASSERT_GT(p, 100);
  ASSERT_LT(p, 160);
  // Every pixel of the screen follows the rule repeated from the corner.
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const int32_t u = RuleAt(x, y);
      const int32_t a = p - v >= u ? 255 : u < p + v ? (p + v - u) * 256 / (2 * v) : 0;
      const uint32_t red = static_cast<uint32_t>(255 + ((a * -255) >> 8));
      const uint32_t blue = static_cast<uint32_t>((a * 255) >> 8);
      ASSERT_EQ(Pixel(x, y), (red << 16) | blue) << x << "," << y << " u=" << u << " p=" << p;
    }
  }
  Frames(31);
  EXPECT_EQ(Pixel(0, 0), kBlue);
  EXPECT_EQ(Pixel(63, 47), kBlue);
  EXPECT_THAT(Printed(), ElementsAre("done"));
  // The end takes the rule off the transition layer.
  EXPECT_EQ(Stage().GetTransition().GetLayer()->GetMask(), nullptr);
}

TEST_F(RuleTransitionTest, VagueZeroSwitchesEachPixelWhenThePositionReachesItsValue) {
  WriteRule("rule.png", 16, 16);
  StartDisplay(Scene("[trans type=\"2\" rule=\"rule.png\" time=\"1000\"]"));
  Frames(31);
  const int32_t p = Stage().GetTransition().GetRulePosition();
  for (int32_t y = 0; y < 16; ++y) {
    for (int32_t x = 0; x < 16; ++x) {
      // Fully new where u <= p (an alpha of 255 gives 254 of the new colour).
      ASSERT_EQ(Pixel(x, y), RuleAt(x, y) <= p ? 0x0000FEu : kRed) << x << "," << y;
    }
  }
}

TEST_F(RuleTransitionTest, ARuleLargerThanTheScreenIsCut) {
  // 80 x 60: the screen sees its top-left 64 x 48.
  WriteRule("big.png", 80, 60);
  StartDisplay(Scene("[trans type=\"2\" rule=\"big.png\" time=\"1000\" input=\"0\"]"));
  Frames(31);
  const SurfacePtr& rule = Stage().GetTransition().GetRuleSurface();
  ASSERT_NE(rule, nullptr);
  EXPECT_EQ(rule->GetWidth(), kWidth);
  EXPECT_EQ(rule->GetHeight(), kHeight);
  EXPECT_EQ(rule->GetPixel(63, 1), (63 + 16) & 255);
  EXPECT_EQ(rule->GetPixel(0, 47), (16 * 47) & 255);
}

// A bad rule image or time stops trans with its message before anything
// changes: no commit, no wait. In both charsets.
class TransitionErrorTest : public DisplayCharsetTest {};

TEST_P(TransitionErrorTest, BadRuleImagesAndTimesAreReportedAndChangeNothing) {
  CSurface colour;
  ASSERT_FALSE(colour.Create(64, 48, kFormatOpaque, 0));
  colour.Fill(0xFF808080);
  WritePng("colour.png", colour);
  WriteFile("broken.png", "\x89PNG\r\n\x1a\nnot really");
  const struct {
    const char* trans;
    const char* message;
  } cases[] = {
      {"[trans type=\"2\" rule=\"missing.png\" time=\"100\"]",
       "エクスターナルトランジション用のルール画像が読み込めません。"},
      {"[trans type=\"2\" rule=\"broken.png\" time=\"100\"]",
       "エクスターナルトランジション用のルール画像が読み込めません。"},
      {"[trans type=\"2\" rule=\"colour.png\" time=\"100\"]",
       "エクスターナルトランジション用のルール画像のフォーマットがグレースケールではありません。"},
      {"[trans type=\"1\" time=\"-5\"]", "timeパラメータが不正です。"},
      {"[trans type=\"2\" rule=\"missing.png\" time=\"-5\"]", "timeパラメータが不正です。"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.trans);
    m_host->lines.clear();
    StartDisplay(Scene(c.trans));
    m_frame = 0;
    Frames(20);
    EXPECT_TRUE(Logged(c.message));
    EXPECT_EQ(Pixel(0, 0), kRed);
    EXPECT_THAT(Printed(), ElementsAre("done"));
    EXPECT_FALSE(Stage().GetTransition().IsRunning());
  }
}

INSTANTIATE_TEST_SUITE_P(Charsets, TransitionErrorTest, ::testing::Values(true, false),
                         [](const auto& test_info) { return test_info.param ? "Utf8" : "ShiftJis"; });

TEST_F(TransitionTest, PowerSavingDrawsTheTransitionAndOneFrameAfterItsEnd) {
  StartDisplay(Scene("[trans type=\"1\" time=\"100\"]"), 1);
  Frames(2);
  // Each frame of the transition is drawn though nothing else changes.
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(Frames(1)) << i;
  // The end (frame 7: 100 ms after frame 1) commits and draws once more.
  Frames(1);
  EXPECT_EQ(Pixel(0, 0), kBlue);
  EXPECT_FALSE(Frames(1));
  EXPECT_FALSE(Frames(1));
}

TEST_F(TransitionTest, FlipDuringATransitionStopsDrawingItAndItsEndStillRestores) {
  StartDisplay(Scene("[trans type=\"1\" time=\"1000\" input=\"0\"]"));
  Frames(10);
  Stage().Flip();
  Frames(1);
  EXPECT_EQ(Pixel(0, 0), kBlue);
  EXPECT_TRUE(Printed().empty());
  // The tween still runs; its end restores the wait.
  Frames(60);
  EXPECT_THAT(Printed(), ElementsAre("done"));
}

TEST_F(TransitionTest, AWindowButtonEndsARunningTransitionBeforeItsHandlerRuns) {
  StartDisplay("[setonwindowbutton button=close label=closing]" +
               Scene("[trans type=\"1\" time=\"1000\" input=\"0\"]") +
               "\n*closing\n[debugprint data=$s.status.windowbutton][stop]");
  Frames(5);
  ASSERT_TRUE(Stage().GetTransition().IsRunning());
  EXPECT_TRUE(m_engine->OnWindowButton("close"));
  EXPECT_FALSE(Stage().GetTransition().IsRunning());
  Frames(1);
  EXPECT_EQ(Pixel(0, 0), kBlue);
  EXPECT_THAT(Printed(), ElementsAre("close"));
}

}  // namespace
}  // namespace velmora
