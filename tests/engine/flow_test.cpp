// Flow control: conditionals, jumps, calls, macros and the tag tag.
#include "engine_fixture.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

TEST_F(EngineTest, ConditionalsTakeTheirBranches) {
  struct Case {
    const char* a;
    const char* b;
    const char* expected;
  } cases[] = {
      {"1", "1", "first"}, {"0", "1", "second"}, {"0", "0", "else"},
      {"0abc", "0", "else"}, {"1abc", "0", "first"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + "," + c.b);
    m_host->lines.clear();
    Start(std::string("[if estimate=") + c.a + "][debugprint data=first]" +
          "[elseif estimate=" + c.b + "][debugprint data=second]" +
          "[else][debugprint data=else][/if][debugprint data=after]");
    RunFrames(1);
    EXPECT_THAT(Printed(), ElementsAre(c.expected, "after"));
  }
}

TEST_F(EngineTest, JumpAndCallAcrossFiles) {
  WriteFile("sub.iet", "*entry\n[debugprint data=$arg][return]\n*other\n[debugprint data=other]");
  Start("[call file=sub.iet label=entry][debugprint data=back]"
        "[jump file=sub label=other][debugprint data=never]");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("0", "back", "other"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitEnded);
}

TEST_F(EngineTest, MissingPlaceIsReportedAndNothingIsPushed) {
  Start("[call file=nowhere.iet][jump label=nolabel][debugprint data=$x]");
  RunFrames(1);
  EXPECT_TRUE(Logged("指定された場所は見つかりません。"));
  EXPECT_THAT(Printed(), ElementsAre("0"));
  EXPECT_TRUE(m_engine->GetCallStack().empty());
}

TEST_F(EngineTest, MacroParametersAreLocalVariables) {
  WriteFile("macro.iet", "*greet\n[debugprint data=$who][return]");
  Start("[greet who=Alice][debugprint data=$who]");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("Alice", "0"));
}

TEST_F(EngineTest, TheNewestMacroFileWins) {
  WriteFile("macro.iet", "*m\n[debugprint data=old][return]");
  WriteFile("more.iet", "*m\n[debugprint data=new][return]");
  Start("[macroadd file=more.iet][m][macroadd file=macro.iet][m][macrodel file=more.iet][m]");
  RunFrames(1);
  // Adding a listed file again does not move it to the end.
  EXPECT_THAT(Printed(), ElementsAre("new", "new", "old"));
}

TEST_F(EngineTest, TopLevelReturnAndExitEndTheGame) {
  for (const char* tag : {"[return]", "[exit]"}) {
    Start(std::string(tag) + "[debugprint data=never]");
    RunFrames(1);
    EXPECT_EQ(m_engine->GetWaitReason(), kWaitEnded) << tag;
    EXPECT_TRUE(Printed().empty()) << tag;
  }
}

TEST_F(EngineTest, TagTagBuildsAndRunsABlock) {
  Start("[tag data=\"debugprint,data,a\\\\,b\"][tag data=\"debugprint,data\"]");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("a,b"));
  EXPECT_TRUE(Logged("パラメータが不正です。"));
}

}  // namespace
}  // namespace velmora
