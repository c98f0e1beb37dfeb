// Play modes, event handlers and input roles seen through scenarios.
#include "engine_fixture.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

TEST_F(EngineTest, KeyConfigRebindsTheAdvanceRole) {
  Start("[keyconfig role=0 keys=13][@][debugprint data=after]");
  RunFrames(1);
  Click();
  EXPECT_TRUE(Printed().empty());
  Press(13);
  EXPECT_THAT(Printed(), ElementsAre("after"));
}

TEST_F(EngineTest, AltEnterDoesNotAdvance) {
  Start("[@][debugprint data=after]");
  RunFrames(1);
  m_device->keys[18] = true;
  Press(13);
  EXPECT_TRUE(Printed().empty());
  m_device->keys[18] = false;
  Press(13);
  EXPECT_THAT(Printed(), ElementsAre("after"));
}

TEST_F(EngineTest, AutoModeAnswersClickWaitsAfterTheAutoModeWait) {
  Start("[automode][exec command=automode][debugprint data=a][@][debugprint data=b]");
  RunFrames(1);
  EXPECT_EQ(Var("s.status.automode"), "1");
  // The limit is set in the frame after the wait began (frame 1, 16 ms, so
  // 1016 ms); frame 61 (1016 ms) is not past it, frame 62 (1033 ms) is.
  RunFrames(61);
  EXPECT_THAT(Printed(), ElementsAre("a"));
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("a", "b"));
}

TEST_F(EngineTest, PushHandlerMovesAStoppedScript) {
  Start(
      "[setonpush key=65 label=pushed][stop][debugprint data=never]\n*pushed\n"
      "[debugprint data=pushed]");
  RunFrames(3);
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitStop);
  Press(65);
  EXPECT_THAT(Printed(), ElementsAre("pushed"));
}

TEST_F(EngineTest, CommandSkipStopsAtUnreadText) {
  Start(
      "[setoncommandskipout label=out][exec command=skip][debugprint data=unread]\n*out\n"
      "[debugprint data=out]");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("out"));
  EXPECT_EQ(Var("s.status.commandskip"), "0");
}

TEST_F(EngineTest, TextSkippedByTheCommandSkipOutHandlerStaysUnread) {
  Start(
      "[setoncommandskipout label=out][exec command=skip][debugprint data=unread]\n*out\n"
      "[debugprint data=out]");
  RunFrames(1);
  const CReadHistory& history = m_engine->GetReadHistory();
  EXPECT_TRUE(history.IsRead("main.iet", 1));
  // The handler jumped away before block 2 was shown.
  EXPECT_FALSE(history.IsRead("main.iet", 2));
  EXPECT_TRUE(history.IsRead("main.iet", 3));
}

TEST_F(EngineTest, ReadTrackingMarksBlocksPerFile) {
  WriteFile("sub.iet", "[debugprint data=$s.status.alreadyread][return]");
  Start(
      "[call file=sub.iet][call file=sub.iet][alreadyread mode=0][debugprint data=off]"
      "[alreadyread][debugprint data=on]");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("0", "1", "off", "on"));
  const CReadHistory& history = m_engine->GetReadHistory();
  EXPECT_TRUE(history.IsRead("sub.iet", 0));
  EXPECT_FALSE(history.IsRead("main.iet", 3));  // passed while tracking was off
  EXPECT_TRUE(history.IsRead("main.iet", 5));
  EXPECT_FALSE(history.IsRead("other.iet", 0));
}

TEST_F(EngineTest, CommandSkipRunsOnWithSkipUnread) {
  // While skipping, a click wait lasts one frame.
  Start("[skip unread=1][exec command=skip][@][debugprint data=next]");
  RunFrames(2);
  EXPECT_THAT(Printed(), ElementsAre("next"));
  EXPECT_EQ(Var("s.status.commandskip"), "1");
}

TEST_F(EngineTest, EventHandlerCalledFromAClickWaitRunsAndReturns) {
  Start(
      "[setonautomodein label=in call=1][automode][@][debugprint data=end][return]\n*in\n"
      "[debugprint data=in][return]");
  RunFrames(1);
  Press(65);  // A: auto mode on, which fires automodein
  // The handler's return comes back to the click wait it interrupted.
  EXPECT_THAT(Printed(), ElementsAre("in"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitClick);
  RunFrames(70);  // auto mode answers it after s.automodewait
  EXPECT_THAT(Printed(), ElementsAre("in", "end"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitEnded);
}

TEST_F(EngineTest, HandlerTagQueuedFromAStopRunsAtOnce) {
  Start("[setonpush key=66 handler=debugprint data=queued][stop][debugprint data=after]");
  RunFrames(2);
  Press(66);
  // The handler tag ran at once and the script went on after the stop. The
  // position pushed for the handler (whose own return would resume at the
  // stop) is popped at the end of the file: the script stops again.
  EXPECT_THAT(Printed(), ElementsAre("queued", "after"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitStop);
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(EngineTest, WindowButtonsLeaveHideModeAndRunTheirHandler) {
  Start(
      "[setonwindowbutton button=close label=closing][hide][@]\n*closing\n"
      "[debugprint data=$s.status.windowbutton]");
  RunFrames(1);
  EXPECT_FALSE(m_engine->OnWindowButton("other"));  // no handler for it, no default
  Press(32);                                        // Space: hide mode
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitHide);
  EXPECT_TRUE(m_engine->OnWindowButton("close"));
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("close"));
}

TEST_F(EngineTest, AWindowButtonWithoutHandlerIsNotTaken) {
  Start("[stop]");
  RunFrames(1);
  EXPECT_FALSE(m_engine->OnWindowButton("close"));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(EngineTest, CaptionAndBrowserGoToTheHost) {
  Start("[caption data=\"My Game\"][openbrowser url=\"https://example.org/?a=1;b=$(x)\"]");
  RunFrames(1);
  EXPECT_EQ(m_host->caption, "My Game");
  EXPECT_THAT(m_host->opened, ElementsAre("https://example.org/?a=1;b=$(x)"));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(EngineTest, RightClickRoutineRunsFromAClickWaitAndReturns) {
  WriteFile("rclick.iet", "[debugprint data=routine][return]\n*leave\n[return]");
  Start("[rclick][@][debugprint data=end]");
  RunFrames(1);
  Press(2);  // the right button enters the routine
  // Leaving it waits for the click again.
  EXPECT_THAT(Printed(), ElementsAre("routine"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitClick);
  Click();
  EXPECT_THAT(Printed(), ElementsAre("routine", "end"));
}

TEST_F(EngineTest, ExecRequestsAndSwitches) {
  WriteFile("rclick.iet", "[debugprint data=routine][return]");
  Start(
      "[exec command=rclick][debugprint data=after][@][debugprint data=end]"
      "[exec command=fullscreen][exec command=skip][exec command=skip mode=0]");
  // The request is answered at the next click wait, which waits again once
  // the routine returns.
  RunFrames(3);
  EXPECT_THAT(Printed(), ElementsAre("after", "routine"));
  Click();
  EXPECT_THAT(Printed(), ElementsAre("after", "routine", "end"));
  EXPECT_EQ(m_host->fullscreen_toggles, 1);
  EXPECT_EQ(Var("s.status.commandskip"), "0");
}

}  // namespace
}  // namespace velmora
