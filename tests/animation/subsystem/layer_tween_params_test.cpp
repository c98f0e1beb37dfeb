// Reading the lytween tag and the history entry that restores its outcome.

#include "animation/subsystem/layer_tween_params.h"

#include <gtest/gtest.h>

#include <string>

#include "animation/easing.h"

namespace velmora {
namespace {

// Every value goes in as a string, so each test also exercises how the reader parses numbers,
// flags and names.
CScriptBlock Tag(std::initializer_list<std::pair<const char*, const char*>> params) {
  CScriptBlock block;
  block.SetName("lytween");
  for (const auto& [key, value] : params) block.SetString(key, value);
  return block;
}

TEST(LayerTweenParamsTest, PropertiesAndTheirUnits) {
  struct Case {
    const char* param;
    ETweenProperty property;
    double from, to;
  };
  // Every case reads from=10 to=255, and the expected values show each property's unit: left, top
  // and rotate pass through unchanged, alpha is divided by 255 (10 becomes about 0.039, 255
  // becomes 1.0), and the scales are percentages divided by 100 (10 becomes 0.1, 255 becomes
  // 2.55).
  for (const Case& c :
       {Case{"left", ETweenProperty::kLeft, 10, 255}, Case{"top", ETweenProperty::kTop, 10, 255},
        Case{"alpha", ETweenProperty::kAlpha, 10 / 255.0, 1.0},
        Case{"xscale", ETweenProperty::kXScale, 0.1, 2.55},
        Case{"yscale", ETweenProperty::kYScale, 0.1, 2.55},
        Case{"rotate", ETweenProperty::kRotate, 10, 255}}) {
    const CLayerTweenReading reading =
        ReadLayerTweenParams(Tag({{"param", c.param}, {"from", "10"}, {"to", "255"}}));
    ASSERT_FALSE(reading.ignored) << c.param;
    EXPECT_EQ(reading.params.property, c.property) << c.param;
    EXPECT_DOUBLE_EQ(reading.params.from, c.from) << c.param;
    EXPECT_DOUBLE_EQ(reading.params.to, c.to) << c.param;
  }
  // Matching is exact: an empty param, "Left" with a capital, and names of properties that have no
  // tween all mark the reading ignored.
  for (const char* other : {"", "Left", "anchorx", "visible"}) {
    EXPECT_TRUE(ReadLayerTweenParams(Tag({{"param", other}})).ignored) << other;
  }
}

TEST(LayerTweenParamsTest, TimingCurveAndRuns) {
  // Keys that overlap are all given here to show which one wins: time beats msec (700, not 900),
  // and loop beats repeat and also turns yoyo off (loops 2, yoyos 0).
  CLayerTweenParams p = ReadLayerTweenParams(Tag({{"param", "left"},
                                                  {"time", "700"},
                                                  {"msec", "900"},
                                                  {"delay", "50"},
                                                  {"loopdelay", "20"},
                                                  {"ease", "easeout_bounce"},
                                                  {"loop", "2"},
                                                  {"repeat", "5"},
                                                  {"yoyo", "3"}}))
                            .params;
  EXPECT_EQ(p.duration, 700u);
  EXPECT_EQ(p.delay, 50u);
  EXPECT_EQ(p.loop_delay, 20u);
  EXPECT_EQ(p.easing, kEaseOutBounce);
  EXPECT_EQ(p.loops, 2);
  EXPECT_EQ(p.yoyos, 0);

  // Without time, msec gives the duration; repeat stands in for loop, -1 means endless, and an
  // unknown ease name falls back to linear rather than failing.
  p = ReadLayerTweenParams(Tag({{"param", "left"},
                                {"msec", "900"},
                                {"repeat", "-1"},
                                {"yoyo", "3"},
                                {"ease", "bouncy"}}))
          .params;
  EXPECT_EQ(p.duration, 900u);
  EXPECT_EQ(p.easing, kEaseLinear);
  EXPECT_EQ(p.loops, -1);
  EXPECT_EQ(p.yoyos, 0);
  EXPECT_TRUE(p.IsEndless());

  // With no duration key the duration is 0, and any negative yoyo count is held as -1, the same
  // endless value that loops use.
  p = ReadLayerTweenParams(Tag({{"param", "left"}, {"yoyo", "-3"}})).params;
  EXPECT_EQ(p.duration, 0u);
  EXPECT_EQ(p.loops, 0);
  EXPECT_EQ(p.yoyos, -1);
}

TEST(LayerTweenParamsTest, NegativeTimesAreErrors) {
  struct Case {
    const char* key;
    const char* message;
  };
  for (const Case& c :
       {Case{"time", "timeパラメータが不正です。"}, Case{"msec", "msecパラメータが不正です。"},
        Case{"delay", "delayパラメータが不正です。"},
        Case{"loopdelay", "loopdelayパラメータが不正です。"}}) {
    // Each of the four timing keys rejects -1 with its own message naming the key, and the
    // comparison is exact, so the message text must match.
    EXPECT_EQ(ReadLayerTweenParams(Tag({{"param", "alpha"}, {c.key, "-1"}})).error, c.message);
  }
  // Zero is a valid time and gives an empty error.
  EXPECT_EQ(ReadLayerTweenParams(Tag({{"param", "alpha"}, {"time", "0"}})).error, "");
}

TEST(LayerTweenParamsTest, CompletionPrecedence) {
  struct Case {
    std::initializer_list<std::pair<const char*, const char*>> flags;
    ETweenCompletion completion;
  };
  // The first completion that applies wins, in this order: sync, delete, then a target (label,
  // file or handler). A sync or delete given as "0" does not count, so the next rule applies;
  // "true" counts as set.
  const Case cases[] = {
      {{}, ETweenCompletion::kNothing},
      {{{"sync", "1"}, {"delete", "1"}, {"label", "*x"}}, ETweenCompletion::kResume},
      {{{"sync", "true"}}, ETweenCompletion::kResume},
      {{{"sync", "0"}, {"delete", "1"}, {"label", "*x"}}, ETweenCompletion::kDeleteLayer},
      {{{"delete", "0"}, {"file", "a.iet"}}, ETweenCompletion::kRunHandler},
      {{{"handler", "h"}}, ETweenCompletion::kRunHandler},
  };
  for (const Case& c : cases) {
    CScriptBlock block = Tag(c.flags);
    block.SetString("param", "top");
    EXPECT_EQ(ReadLayerTweenParams(block).params.completion, c.completion) << block.ToString();
  }
}

TEST(LayerTweenParamsTest, HistoryKeepsTheOutcome) {
  struct Case {
    std::initializer_list<std::pair<const char*, const char*>> params;
    std::string expected;
  };
  // A finished tween leaves an lyprop holding its final alpha in script units. Repeated loops
  // always end at to (200); an even number of yoyos ends at to, an odd number back at from (10).
  // Endless runs and delete=1 keep the tag itself, so replaying restarts the tween or deletes the
  // layer.
  const Case cases[] = {
      {{{"time", "100"}}, "[lyprop alpha=\"200\" id=\"a.b\"]"},
      {{{"loop", "2"}}, "[lyprop alpha=\"200\" id=\"a.b\"]"},
      {{{"yoyo", "1"}}, "[lyprop alpha=\"10\" id=\"a.b\"]"},
      {{{"yoyo", "2"}}, "[lyprop alpha=\"200\" id=\"a.b\"]"},
      {{{"sync", "1"}, {"yoyo", "3"}}, "[lyprop alpha=\"10\" id=\"a.b\"]"},
      {{{"loop", "-1"}}, ""},
      {{{"yoyo", "-1"}}, ""},
      {{{"delete", "1"}}, ""},
  };
  for (const Case& c : cases) {
    CScriptBlock block = Tag(c.params);
    block.SetString("id", "a.b");
    block.SetString("param", "alpha");
    block.SetString("from", "10");
    block.SetString("to", "200");
    // The entry is built from the raw block together with its parsed params.
    const CScriptBlock entry =
        MakeLayerTweenHistoryEntry(block, ReadLayerTweenParams(block).params);
    // An empty expectation: the tag itself.
    EXPECT_EQ(entry.ToString(), c.expected.empty() ? block.ToString() : c.expected)
        << block.ToString();
  }
}

}  // namespace
}  // namespace velmora
