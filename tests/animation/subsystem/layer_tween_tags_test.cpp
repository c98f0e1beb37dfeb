// The animation tags through an engine with the layer tree: lytween,
// lytweendel, tweenset and /tweenset, and anime, at given frames.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "animated_engine.h"
#include "animation/subsystem/animation_saved_part.h"
#include "fake_layers.h"
#include "layers/animation_layer.h"
#include "layers/layers_subsystem.h"
#include "storage/encoding.h"
#include "storage/serializer.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

// Logged when a tag names a path with no layer.
constexpr const char* kNotFound = "指定されたレイヤーが見つかりません。";

class LayerTweenTagsTest : public AnimatedEngineTest {
 protected:
  // Starts `script` with a 10 x 10 layer "a" made first; nothing runs yet.
  void Run(const std::string& script, bool utf8 = true) {
    // The widths differ (10 and 20), which lets the anime test tell the frames apart.
    m_images->images["pic.png"] = MakeSurface(10, 10, kFormatAlpha, 0xFF00FF00);
    m_images->images["pic2.png"] = MakeSurface(20, 20, kFormatAlpha, 0xFFFF0000);
    m_images->images["grey.png"] = MakeSurface(10, 10, kFormatGrey, 0xFF000000);
    // Clears the frame count and the log so Run can start a second game within one test, with new
    // layer and animation subsystems.
    m_frame = 0;
    m_host->lines.clear();
    m_layers = std::make_shared<CLayersSubsystem>(m_factory, m_images, nullptr);
    // The animation subsystem is given the layers subsystem, which is how lytween finds layers by
    // path.
    m_animation = std::make_shared<CAnimationSubsystem>(m_layers);
    m_utf8 = utf8;
    m_subsystems = {m_layers, m_animation};
    Start("[lyc id=a file=pic.png]" + script);
  }

  CLayerTree& Tree() { return *m_layers->GetTree(); }
  LayerPtr Find(const std::string& path) { return Tree().Find(path); }
  // The layer's alpha in 0-255 (rounded), or -1 when there is no layer.
  int Alpha(const std::string& path) {
    LayerPtr layer = Find(path);
    // Rounds to the nearest value: alpha 0.5 gives 127.5 + 0.5, which truncates to 128.
    return layer ? static_cast<int>(layer->GetAlpha() * 255.0f + 0.5f) : -1;
  }
  float Left(const std::string& path) {
    LayerPtr layer = Find(path);
    // The sentinel value tells a missing layer apart from any real position.
    return layer ? layer->GetLeft() : -12345.0f;
  }
  float Top(const std::string& path) {
    LayerPtr layer = Find(path);
    return layer ? layer->GetTop() : -12345.0f;
  }
  std::vector<std::string> History(const std::string& path) {
    std::vector<std::string> out;
    // The tags recorded for the path, in order, in the text form the expectations compare against.
    for (const CScriptBlock& tag : Tree().GetHistory().Get(path)) out.push_back(tag.ToString());
    return out;
  }
  // Runs frames up to and including frame `k` (frame 0 runs the script).
  void RunTo(int64_t k) { RunFrames(static_cast<int>(k + 1 - m_frame)); }

  std::shared_ptr<CFakeFactory> m_factory = std::make_shared<CFakeFactory>();
  std::shared_ptr<CFakeImages> m_images = std::make_shared<CFakeImages>();
  std::shared_ptr<CLayersSubsystem> m_layers;
};

// Tweens made by frame 0's script start at frame 1 (FrameTime(1) = +16 ms);
// frame k is then FrameTime(k) - 16 ms into the tween.

TEST_F(LayerTweenTagsTest, AlphaFadeIsHalfwayAfterHalfTheTime) {
  Run("[lytween id=a param=alpha from=0 to=255 time=1000][stop]");
  RunTo(0);
  EXPECT_EQ(Alpha("a"), 0) << "the start value is written at once";
  // FrameTime(31) is 516 ms, which is 500 ms after the tween starts at 16 ms: exactly half the
  // duration, so alpha is exactly 0.5.
  RunTo(31);  // +500 ms
  EXPECT_FLOAT_EQ(Find("a")->GetAlpha(), 0.5f);
  EXPECT_EQ(Alpha("a"), 128);
  RunTo(61);
  EXPECT_EQ(Alpha("a"), 255);
  EXPECT_EQ(m_animation->GetTweens().Size(), 0u);
  // The finished fade is recorded as its end value in 0-255 units, after the layer's creation.
  EXPECT_THAT(History("a"),
              ElementsAre("[lyc file=\"pic.png\" id=\"a\"]", "[lyprop alpha=\"255\" id=\"a\"]"));
}

TEST_F(LayerTweenTagsTest, PropertiesAndTheirUnits) {
  Run("[lytween id=a param=left from=0 to=100 time=100]"
      "[lytween id=a param=top from=0 to=-100 time=100]"
      "[lytween id=a param=xscale from=100 to=200 time=100]"
      "[lytween id=a param=yscale from=100 to=50 time=100]"
      "[lytween id=a param=rotate from=0 to=90 time=100]"
      "[lytween id=a param=visible from=0 to=1 time=100][stop]");
  // FrameTime(4) is 66 ms, 50 ms into every tween. The scales are in percent, so 100 to 200 gives
  // 1.5 and 100 to 50 gives 0.75. The visible tag makes no tween, which leaves five.
  RunTo(4);  // +50 ms
  LayerPtr a = Find("a");
  EXPECT_FLOAT_EQ(a->GetLeft(), 50);
  EXPECT_FLOAT_EQ(a->GetTop(), -50);
  EXPECT_FLOAT_EQ(a->GetXScale(), 1.5f);
  EXPECT_FLOAT_EQ(a->GetYScale(), 0.75f);
  EXPECT_FLOAT_EQ(a->GetRotate(), 45);
  EXPECT_TRUE(a->GetVisible());
  EXPECT_EQ(m_animation->GetTweens().Size(), 5u) << "an unknown param makes no tween";
}

TEST_F(LayerTweenTagsTest, DelayHoldsTheStartValue) {
  Run("[lytween id=a param=left from=10 to=110 time=100 delay=500][stop]");
  // 484 ms is still inside the 500 ms delay, so left holds the from value, which is written at
  // once.
  RunTo(30);  // +484 ms
  EXPECT_FLOAT_EQ(Left("a"), 10);
  // FrameTime(34) - 16 is 550 ms, 50 ms into the run: 10 + 100 * 0.5 = 60.
  RunTo(34);  // +550 ms: 50 ms into the run
  EXPECT_FLOAT_EQ(Left("a"), 60);
}

TEST_F(LayerTweenTagsTest, LoopsAndYoyosAtGivenFrames) {
  // loop=2 adds two runs after the first, so a runs three times and ends at 300 ms; yoyo=1 goes
  // out and back once, so b ends at 200 ms.
  Run("[lyc id=b file=pic.png]"
      "[lytween id=a param=left from=0 to=100 time=100 loop=2]"
      "[lytween id=b param=left from=0 to=100 time=100 yoyo=1][stop]");
  RunTo(4);  // +50 ms
  EXPECT_FLOAT_EQ(Left("a"), 50);
  EXPECT_FLOAT_EQ(Left("b"), 50);
  RunTo(10);  // +150 ms: a's second run, b on its way back
  EXPECT_FLOAT_EQ(Left("a"), 50);
  EXPECT_FLOAT_EQ(Left("b"), 50);
  RunTo(13);  // +200 ms: b is back at its start
  EXPECT_FLOAT_EQ(Left("b"), 0);
  RunTo(16);  // +250 ms: a's third run
  EXPECT_FLOAT_EQ(Left("a"), 50);
  RunTo(19);  // +300 ms
  EXPECT_FLOAT_EQ(Left("a"), 100);
  EXPECT_EQ(m_animation->GetTweens().Size(), 0u);
  // b's history records its yoyo's end value, 0, not its to value.
  EXPECT_THAT(History("b"),
              ElementsAre("[lyc file=\"pic.png\" id=\"b\"]", "[lyprop id=\"b\" left=\"0\"]"));
}

TEST_F(LayerTweenTagsTest, TweenSetPlaysOneAfterAnother) {
  // The set counts as a single registered tween (Size 1 at frame 0) and starts its members one
  // after another.
  Run("[tweenset][lytween id=a param=left from=0 to=100 time=100]"
      "[lytween id=a param=left from=500 to=600 time=100][/tweenset][stop]");
  RunTo(0);
  EXPECT_FLOAT_EQ(Left("a"), 0) << "nothing is written before the set starts";
  EXPECT_EQ(m_animation->GetTweens().Size(), 1u);
  RunTo(4);
  EXPECT_FLOAT_EQ(Left("a"), 50);
  // FrameTime(7) - 16 is 100 ms, so the second member writes its from value, 500.
  RunTo(7);  // +100 ms: the first ends, the second starts
  EXPECT_FLOAT_EQ(Left("a"), 500);
  RunTo(10);  // +150 ms
  EXPECT_FLOAT_EQ(Left("a"), 550);
  RunTo(13);
  EXPECT_FLOAT_EQ(Left("a"), 600);
  EXPECT_EQ(m_animation->GetTweens().Size(), 0u);
}

// A saved layer keeps each tween's place in its list, also for a tween that
// cannot say where it stands (a set): the tweens after it get their own
// progress back.
TEST_F(LayerTweenTagsTest, SavedProgressKeepsEachTweensPlace) {
  // The set comes first in the list and the plain top tween second, so restoring top shows whether
  // the tween after the set keeps its own progress.
  Run("[tweenset][lytween id=a param=left from=0 to=100 time=1000][/tweenset]"
      "[lytween id=a param=top from=0 to=1000 time=1000][stop]");
  // 500 ms into both tweens, so top is about 500.
  RunTo(31);
  const float saved_top = Top("a");
  CAnimationSavedPart part(*m_engine, m_layers->GetTree(), m_animation);
  CSerializer out;
  out.WriteObject(1, part);
  // FrameTime(46) - 16 is 750 ms, far enough past the save point that the restore can be seen.
  RunTo(46);
  ASSERT_GT(Top("a"), saved_top + 200);
  CSerializer in;
  ASSERT_FALSE(in.Attach(out.Finish()));
  ASSERT_TRUE(in.ReadObject(1, part));
  // Replaying the read part brings the tweens back to their saved progress; the tolerance covers
  // the few milliseconds that pass before the check.
  part.Replay({});
  RunTo(47);
  EXPECT_NEAR(Top("a"), saved_top, 40);
}

TEST_F(LayerTweenTagsTest, LytweendelFinishesAndRunsTheCompletion) {
  Run("[lyc id=b file=pic.png]"
      "[lytween id=a param=alpha from=0 to=255 time=1000 delete=1]"
      "[lytween id=b param=left from=0 to=100 time=1000 loop=-1]"
      "[tweenset][lytween id=b param=top from=0 to=100 time=1000][/tweenset][stop]");
  RunTo(10);
  ASSERT_NE(Find("a"), nullptr);
  // delete=1 keeps the lytween tag in the history, so a replay would delete the layer as well.
  EXPECT_THAT(History("a"), ElementsAre("[lyc file=\"pic.png\" id=\"a\"]",
                                        "[lytween delete=\"1\" from=\"0\" id=\"a\" param=\"alpha\" "
                                        "time=\"1000\" to=\"255\"]"));
  CScriptBlock del;
  del.SetName("lytweendel");
  del.SetString("id", "a");
  // lytweendel brings the fade to its end at once and runs its completion, which removes the layer
  // and its history.
  m_engine->Execute(del, false);
  EXPECT_EQ(Find("a"), nullptr) << "the fade's completion deleted the layer";
  EXPECT_TRUE(History("a").empty());

  del.SetString("id", "b");
  // Both the endless left tween and the set on top jump to their end values (100) and are removed.
  m_engine->Execute(del, false);
  EXPECT_FLOAT_EQ(Left("b"), 100);
  EXPECT_FLOAT_EQ(Find("b")->GetTop(), 100);
  EXPECT_EQ(m_animation->GetTweens().Size(), 0u);
  // Only the set's final top is recorded after the lyc.
  EXPECT_THAT(History("b"),
              ElementsAre("[lyc file=\"pic.png\" id=\"b\"]", "[lyprop id=\"b\" top=\"100\"]"));
  // A missing layer is no error.
  del.SetString("id", "nothing");
  m_engine->Execute(del, false);
  // Nothing is logged, although the same path given to lytween would log kNotFound.
  EXPECT_FALSE(Logged(kNotFound));
}

TEST_F(LayerTweenTagsTest, SyncWaitsAndDeleteRemovesTheLayer) {
  // sync and delete are both given; sync takes the completion, so the script resumes at frame 7
  // (+100 ms) and the layer stays.
  Run("[lytween id=a param=alpha from=255 to=0 time=100 delete=1 sync=1]"
      "[debugprint data=after][stop]");
  RunTo(6);
  EXPECT_TRUE(Printed().empty());
  RunTo(7);  // +100 ms
  EXPECT_THAT(Printed(), ElementsAre("after"));
  EXPECT_NE(Find("a"), nullptr) << "sync takes the completion: no deletion";

  // Without sync, the delete completion removes the layer and its history when the fade ends at
  // frame 7.
  Run("[lytween id=a param=alpha from=255 to=0 time=100 delete=1][stop]");
  RunTo(6);
  EXPECT_NE(Find("a"), nullptr);
  RunTo(7);
  EXPECT_EQ(Find("a"), nullptr);
  EXPECT_TRUE(History("a").empty());
}

TEST_F(LayerTweenTagsTest, CompletionRunsItsTarget) {
  // The label completion jumps to *done, so the print happens only once the tween ends at frame 7.
  Run("[lytween id=a param=left from=0 to=10 time=100 label=done][stop]\n"
      "*done\n[debugprint data=done][stop]");
  RunTo(6);
  EXPECT_TRUE(Printed().empty());
  RunTo(7);
  EXPECT_THAT(Printed(), ElementsAre("done"));
}

TEST_F(LayerTweenTagsTest, BadInputChangesNothing) {
  // Four rejected tags: a missing layer, a negative time, a negative delay (msec itself is valid)
  // and an unknown param. None of them writes a start value, registers a tween or records history.
  Run("[lytween id=missing param=left from=0 to=10 time=100]"
      "[lytween id=a param=left from=50 to=10 time=-5]"
      "[lytween id=a param=left from=50 to=10 msec=100 delay=-1]"
      "[lytween id=a param=colour from=50 to=10 time=100][stop]");
  RunTo(3);
  EXPECT_TRUE(Logged(kNotFound));
  EXPECT_TRUE(Logged("timeパラメータが不正です。"));
  EXPECT_TRUE(Logged("delayパラメータが不正です。"));
  EXPECT_FLOAT_EQ(Left("a"), 0);
  EXPECT_EQ(m_animation->GetTweens().Size(), 0u);
  EXPECT_THAT(History("a"), ElementsAre("[lyc file=\"pic.png\" id=\"a\"]"));
}

TEST_F(LayerTweenTagsTest, UnknownEaseIsLinearAndZeroTimeEndsAtOnce) {
  // An unknown ease runs linear (a is at 50 after 50 ms). The zero-time tween shows its from value
  // in the frame it starts (frame 1) and its to value one frame later.
  Run("[lyc id=b file=pic.png]"
      "[lytween id=a param=left from=0 to=100 time=100 ease=wobble]"
      "[lytween id=b param=left from=0 to=100 time=0][stop]");
  RunTo(1);
  EXPECT_FLOAT_EQ(Left("b"), 0);
  RunTo(2);
  EXPECT_FLOAT_EQ(Left("b"), 100);
  RunTo(4);
  EXPECT_FLOAT_EQ(Left("a"), 50);
}

TEST_F(LayerTweenTagsTest, TweenOnADeletedLayerEnds) {
  // The tween's layer is deleted and a new one is made at the same path; the tween ends without
  // touching the new layer and without running its label.
  Run("[lytween id=a param=left from=0 to=100 time=1000 label=never][lydel id=a]"
      "[lyc id=a file=pic2.png][stop]\n*never\n[debugprint data=never]");
  RunTo(40);
  EXPECT_EQ(m_animation->GetTweens().Size(), 0u);
  EXPECT_FLOAT_EQ(Left("a"), 0) << "the new layer at the path is not touched";
  EXPECT_TRUE(Printed().empty());
}

TEST_F(LayerTweenTagsTest, AnimeBuildsAFrameAnimation) {
  // init starts frame 0 with pic.png, add puts pic2.png at 100 ms, and end marks 200 ms with no
  // image, so the frames map has three keys.
  Run("[anime id=anim mode=init file=pic.png loop=2]"
      "[anime id=anim mode=add file=pic2.png time=100]"
      "[anime id=anim mode=end time=200][stop]");
  RunTo(0);
  LayerPtr layer = Find("anim");
  ASSERT_NE(layer, nullptr);
  // The animation is stored as the edit properties of the layer set that anime creates.
  auto* animation = dynamic_cast<CAnimationLayer*>(layer->AsLayerSet()->GetEditProperties().get());
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->GetLoops(), 2);
  ASSERT_EQ(animation->GetFrames().size(), 3u);
  EXPECT_EQ(animation->GetFrames().at(0)->GetWidth(), 10);
  EXPECT_EQ(animation->GetFrames().at(100)->GetWidth(), 20);
  EXPECT_EQ(animation->GetFrames().at(200), nullptr);
  // Each of the three anime tags is recorded in the history.
  EXPECT_EQ(History("anim").size(), 3u);
}

TEST_F(LayerTweenTagsTest, AnimeMessages) {
  // The two init tags each fail with the file message and leave no layer x. The add names a plain
  // layer and the end an unknown id, the mode spin is rejected, and a stays unchanged.
  Run("[anime id=x mode=init file=nothing.png]"
      "[anime id=x mode=init file=pic.png mask=pic2.png]"
      "[anime id=a mode=add file=pic.png time=10]"
      "[anime id=y mode=end time=10]"
      "[anime id=a mode=spin][stop]");
  RunTo(0);
  int file_errors = 0;
  // The messages are counted rather than checked with Logged because the same message appears
  // twice.
  for (const std::string& line : m_host->lines) {
    if (line.find("指定されたファイルは見つからないか、非対応形式です。") != std::string::npos) {
      ++file_errors;
    }
  }
  EXPECT_EQ(file_errors, 2);
  EXPECT_TRUE(Logged("指定されたアニメーションが見つかりません。"));
  EXPECT_TRUE(Logged("modeパラメータが不正です。"));
  EXPECT_EQ(Find("x"), nullptr);
  // Only the bind held by layer a remains after the failed init.
  EXPECT_EQ(m_images->binds["pic.png"], 1) << "failed binds are released";
  EXPECT_THAT(History("a"), ElementsAre("[lyc file=\"pic.png\" id=\"a\"]"));
}

TEST_F(LayerTweenTagsTest, TopLevelLayersByName) {
  Run("[stop]");
  RunTo(0);
  DisplayObjectPtr message = Tree().MakeContainer();
  Tree().SetTopLayer("msg", message, false);
  CScriptBlock tween;
  tween.SetName("lytween");
  // "~" addresses a top-level layer by the name given to SetTopLayer.
  tween.SetString("id", "~msg");
  tween.SetString("param", "alpha");
  tween.SetString("from", "0");
  tween.SetString("to", "255");
  tween.SetString("time", "1000");
  m_engine->Execute(tween, false);
  RunTo(31);
  EXPECT_FLOAT_EQ(message->GetAlpha(), 0.5f);
  // The history holds only the lyprop because this layer was not made by a tag.
  EXPECT_THAT(History("~msg"), ElementsAre("[lyprop alpha=\"255\" id=\"~msg\"]"));

  CScriptBlock del;
  del.SetName("lytweendel");
  del.SetString("id", "~msg");
  m_engine->Execute(del, false);
  // lytweendel sets alpha to the fade's end value, 255 (1.0).
  EXPECT_FLOAT_EQ(message->GetAlpha(), 1.0f);
  EXPECT_EQ(m_animation->GetTweens().Size(), 0u);

  tween.SetString("id", "~nobody");
  m_engine->Execute(tween, false);
  EXPECT_TRUE(Logged(kNotFound));
}

TEST_F(LayerTweenTagsTest, ReplayedTagsRecordNothingAndDoNotWait) {
  Run("[stop]");
  RunTo(0);
  const std::vector<std::string> before = History("a");
  CScriptBlock tween;
  tween.SetName("lytween");
  tween.SetString("id", "a");
  tween.SetString("param", "left");
  tween.SetString("from", "0");
  tween.SetString("to", "100");
  tween.SetString("time", "100");
  tween.SetString("loop", "-1");
  tween.SetString("sync", "1");
  // Executed as replaying: no history is recorded and sync does not wait, which leaves the wait
  // reason at stop.
  m_engine->Execute(tween, true);
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitStop);
  EXPECT_EQ(History("a"), before);
  RunTo(4);
  // FrameTime(4) - 16 is 50 ms, half of the 100 ms run, so left is 50.
  EXPECT_FLOAT_EQ(Left("a"), 50) << "the endless tween runs again after a load";
}

TEST_F(LayerTweenTagsTest, ShiftJisGame) {
  const std::string name = Utf8ToShiftJis("背景");
  // The layer names are Shift_JIS bytes, and the three tags after the first each fail: a missing
  // layer, a negative time, and an unknown anime mode.
  Run("[lyc id=" + name + " file=pic.png][lytween id=" + name +
          " param=left from=0 to=100 time=100][lytween id=" + Utf8ToShiftJis("無い") +
          " param=left][lytween id=a param=top time=-1][anime id=a mode=spin][stop]",
      false);
  RunTo(4);
  EXPECT_FLOAT_EQ(Left(name), 50);
  // Messages are written in the script's encoding, which the console turns
  // back into UTF-8: a message passed through unconverted would be garbled.
  EXPECT_TRUE(Logged("指定されたレイヤーが見つかりません。"));
  EXPECT_TRUE(Logged("timeパラメータが不正です。"));
  EXPECT_TRUE(Logged("modeパラメータが不正です。"));
  // The recorded tags keep the name in the script's encoding.
  EXPECT_THAT(History(name), ElementsAre("[lyc file=\"pic.png\" id=\"" + name + "\"]",
                                         "[lyprop id=\"" + name + "\" left=\"100\"]"));
}

}  // namespace
}  // namespace velmora
