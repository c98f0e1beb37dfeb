// The animation subsystem in an engine: tweens advance at the start of each
// frame with the engine clock, before the script runs.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "animated_engine.h"
#include "app/engine_assembly.h"
#include "engine/engine_services.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

TEST_F(AnimatedEngineTest, TweensFollowTheEngineClock) {
  StartAnimated("[stop]");
  float value = -1;
  m_animation->GetTweens().Register(
      std::make_unique<TTween<float>>(0.0, 1000.0, 1000, [&](float v) { value = v; }));
  // The first frame starts the tween; frame k is k * 1000 / 60 ms later.
  RunFrames(1);
  EXPECT_FLOAT_EQ(value, 0.0f);
  RunFrames(30);
  EXPECT_FLOAT_EQ(value, static_cast<float>(FrameTime(30) - FrameTime(0)));
  RunFrames(30);
  EXPECT_FLOAT_EQ(value, 1000.0f);
  EXPECT_EQ(m_animation->GetTweens().Size(), 0u);
}

TEST_F(AnimatedEngineTest, TagTweenStartsInTheNextFrame) {
  StartAnimated("[testtween name=x from=0 to=100 time=100][stop]");
  RunFrames(1);
  // Made by the script after the frame's tween step: not advanced yet.
  EXPECT_EQ(Var("x"), "");
  EXPECT_EQ(m_animation->GetTweens().Size(), 1u);
  RunFrames(1);  // starts at FrameTime(1)
  EXPECT_EQ(Var("x"), "0");
  RunFrames(3);  // FrameTime(4) - FrameTime(1) = 50 ms
  EXPECT_EQ(Var("x"), "50");
}

TEST_F(AnimatedEngineTest, SyncTweenResumesTheScriptInTheFrameItEnds) {
  StartAnimated(
      "[debugprint data=before][testtween name=x from=0 to=10 time=100 sync=1]"
      "[debugprint data=$x][stop]");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("before"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitCondition);
  // Starts at FrameTime(1) = +16 ms and ends at +116 ms: frame 7 (+116).
  RunFrames(6);
  EXPECT_THAT(Printed(), ElementsAre("before"));
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("before", "10"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitStop);
}

TEST_F(AnimatedEngineTest, SyncWaitEndsWhenTheScriptIsBackInIt) {
  StartAnimated("[testtween name=x from=0 to=10 time=100 sync=1][debugprint data=$x][stop]");
  RunFrames(3);
  // Hide mode entered from the tween wait; the tween ends meanwhile.
  m_engine->SetWaitReason(kWaitHide);
  RunFrames(10);
  EXPECT_EQ(Var("x"), "10");
  EXPECT_TRUE(Printed().empty());
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitHide);
  m_engine->RestoreWaitReason();
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("10"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitStop);
}

TEST_F(AnimatedEngineTest, StaleSyncWaitDoesNotEndALaterWait) {
  StartAnimated(
      "[testtween name=x from=0 to=10 time=100 sync=1][debugprint data=a]"
      "[wait time=1000][debugprint data=b][stop]");
  RunFrames(3);
  // Something else (an event handler, Lua) moves the script on.
  m_engine->SetWaitReason(kWaitRunning);
  RunFrames(20);
  EXPECT_EQ(Var("x"), "10");
  EXPECT_THAT(Printed(), ElementsAre("a"));
  RunFrames(50);
  EXPECT_THAT(Printed(), ElementsAre("a", "b"));
}

TEST_F(AnimatedEngineTest, HeadlessRunsRepeatExactly) {
  auto run = [this] {
    StartAnimated(
        "[testtween name=a from=0 to=1000 time=777]"
        "[testtween name=b from=500 to=-500 time=333 sync=1][debugprint data=$a][stop]");
    RunFrames(40);
    std::vector<std::string> out = Printed();
    out.push_back(Var("a"));
    out.push_back(Var("b"));
    m_host->lines.clear();
    m_frame = 0;
    return out;
  };
  const std::vector<std::string> first = run();
  EXPECT_EQ(first.size(), 3u);
  EXPECT_EQ(run(), first);
}

TEST_F(AnimatedEngineTest, PublishesItsFacade) {
  CEngineServices services;
  auto animation = std::make_shared<CAnimationSubsystem>();
  StartAnimated("[stop]");
  animation->Attach(*m_engine, services);
  EXPECT_EQ(services.animation.get(), static_cast<IAnimationService*>(animation.get()));
  EXPECT_EQ(&services.animation->GetTweens(), &animation->GetTweens());
}

TEST_F(AnimatedEngineTest, TheProgramsEngineAdvancesTweens) {
  WriteFile("main.iet", "[stop]");
  CEngineSettings settings;
  settings.utf8 = true;
  settings.data_path = m_dir.string();
  CEngineServices services;
  services.files = std::make_shared<CVelmoraPackFileFactory>();
  services.host = m_host;
  services.input_device = m_device;
  std::unique_ptr<CVelmora> engine = AssembleEngine(settings, services, CSubsystemSources{});
  engine->Boot(false);
  IAnimationService* animation = engine->GetServices().animation.get();
  ASSERT_NE(animation, nullptr);
  int value = -1;
  animation->GetTweens().Register(
      std::make_unique<TTween<int>>(0, 100, 100, [&](int v) { value = v; }));
  engine->Update(1000);
  engine->Update(1050);
  EXPECT_EQ(value, 50);
}

}  // namespace
}  // namespace velmora
