// The engine running scenarios frame by frame: waits, the end of the script,
// the trace and "$" parameters.
#include "engine_fixture.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

TEST_F(EngineTest, ClickWaitIsAnsweredByAClick) {
  Start("[debugprint data=a][@][debugprint data=b]");
  RunFrames(3);
  EXPECT_THAT(Printed(), ElementsAre("a"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitClick);
  Click();
  EXPECT_THAT(Printed(), ElementsAre("a", "b"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitEnded);
}

TEST_F(EngineTest, TimeWaitEndsInTheFirstFrameAfterItsLimit) {
  // Frame k runs at t0 + floor(k * 1000 / 60): 100 ms have passed (strictly)
  // first in frame 7 (116 ms).
  Start("[wait time=100][debugprint data=done]");
  RunFrames(7);
  EXPECT_TRUE(Printed().empty());
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("done"));
}

TEST_F(EngineTest, TheScriptEndsAtItsLastBlockAndStaysEnded) {
  Start("[debugprint data=only]");
  RunFrames(1);
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitEnded);
  RunFrames(5);
  EXPECT_THAT(Printed(), ElementsAre("only"));
}

TEST_F(EngineTest, MissingBootScriptEndsAtOnce) {
  Start("");
  std::filesystem::remove(m_dir / "main.iet");
  m_engine->DiscardScripts();
  m_engine->Boot(true);
  RunFrames(1);
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitEnded);
}

TEST_F(EngineTest, TraceShowsFileLineAndParameters) {
  Start("\n[debugprint data=\"x y\" level=1]\n[debugprint data=$v]");
  RunFrames(1);
  EXPECT_TRUE(Logged("main.iet(2): [debugprint data=\"x y\" level=\"1\"]")) << m_host->lines[0];
  EXPECT_TRUE(Logged("main.iet(3): [debugprint data=\"$v\"(0)]"));
}

TEST_F(EngineTest, TraceIsNotWrittenBelowLevelThree) {
  Start("[debugprint data=a level=2]", 2);
  RunFrames(1);
  EXPECT_FALSE(Logged("[debugprint"));
  EXPECT_THAT(Printed(), ElementsAre("a"));
}

TEST_F(EngineTest, DollarParametersAreEvaluated) {
  struct Case {
    const char* value;
    const char* printed;
  } cases[] = {
      {"$missing", "0"},  // created with 0
      {"\"$1 + 2\"", "3"},
      {"\"$1 +\"", ""},                  // invalid expression: empty
      {"$$ref", "0"},                    // ref holds 0, whose value is 0
      {"\"$'Round ' + 2\"", "Round 2"},  // apostrophes quote text
  };
  std::string script;
  for (const Case& c : cases) script += std::string("[debugprint data=") + c.value + "]\n";
  Start(script);
  RunFrames(1);
  std::vector<std::string> expected;
  for (const Case& c : cases) expected.emplace_back(c.printed);
  EXPECT_EQ(Printed(), expected);
  EXPECT_EQ(Var("missing"), "0");
}

TEST_F(EngineTest, UnknownTagIsReportedWithItsPosition) {
  Start("\n\n[nosuchtag a=1]");
  RunFrames(1);
  EXPECT_TRUE(Logged("main.iet(3): [nosuchtag a=\"1\"] 未知のタグ、または未定義のマクロです。"));
}

TEST_F(EngineTest, DebugModeZeroWritesNothing) {
  Start("[debug mode=0][debugprint data=a][nosuchtag]");
  RunFrames(1);
  EXPECT_TRUE(Printed().empty());
  EXPECT_FALSE(Logged("未知のタグ"));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(EngineTest, DeferredCallsRunBeforeTheNextBlocks) {
  Start("[debugprint data=first][@][debugprint data=second]");
  RunFrames(1);
  // An empty call has no work; the calls queued after it still run.
  m_engine->Defer(nullptr);
  m_engine->Defer([this] { m_engine->GetVariables().SetString("t.order", "deferred"); });
  m_engine->Defer([this] { m_engine->SetWaitReason(kWaitRunning); });
  RunFrames(1);
  EXPECT_EQ(Var("t.order"), "deferred");
  EXPECT_THAT(Printed(), ElementsAre("first", "second"));
}

TEST_F(EngineTest, UnknownWaitReasonEndsTheFrameWithoutRunning) {
  Start("[debugprint data=a][@][debugprint data=b]");
  RunFrames(1);
  m_engine->WriteWaitReason(42);  // only Lua can store such a value
  RunFrames(3);
  EXPECT_THAT(Printed(), ElementsAre("a"));
  m_engine->WriteWaitReason(kWaitRunning);
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("a", "b"));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(EngineTest, ARefusedFolderPackIsNamedInTheGameLog) {
  // A folder pack that is not a pack at all: the name below it is not found,
  // and the log says which pack was refused and why.
  WriteFile("broken.pfs", std::string(64, '\x7F'));
  Start("[call file=\"broken\\\\story.iet\"]\n", 2);
  RunFrames(2);
  EXPECT_TRUE(Logged("broken.pfs was not loaded")) << ::testing::PrintToString(m_host->lines);
}

}  // namespace
}  // namespace velmora
