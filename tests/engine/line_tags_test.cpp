// The line-tag table tag.ini as the engine reads it: for every parse.
#include "engine_fixture.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

constexpr const char* kNoTable = "タグ設定ファイルが見つからないため";
constexpr const char* kNoEntry = "タグ設定ファイルに該当のタグの設定が見つからないか";

TEST_F(EngineTest, LineTagTableIsReadAgainAfterTheScriptsAreDiscarded) {
  WriteFile("line.iet", "debugprint 0,said\n[return]");
  Start("[call file=line.iet][stop][call file=line.iet][stop][call file=line.iet]");
  RunFrames(1);
  EXPECT_TRUE(Logged(kNoTable));
  EXPECT_FALSE(Logged(kNoEntry));

  // An empty file is a table without sections; a table written while the
  // game runs applies once the cache is discarded.
  const struct {
    const char* table;
    bool no_entry;
    bool said;
  } steps[] = {
      {"", true, false},
      {"[debugprint]\n0=level\n1=data\n", false, true},
  };
  for (const auto& step : steps) {
    WriteFile("tag.ini", step.table);
    m_host->lines.clear();
    m_engine->ReloadScripts();
    m_engine->SetWaitReason(kWaitRunning);
    RunFrames(1);
    EXPECT_EQ(Logged(kNoEntry), step.no_entry) << step.table;
    EXPECT_FALSE(Logged(kNoTable)) << step.table;
    EXPECT_EQ(Logged("line.iet(1): said"), step.said) << step.table;
  }
}

TEST_F(EngineTest, LineTagTableOfAShiftJisGame) {
  m_utf8 = false;
  WriteFile("tag.ini", Utf8ToShiftJis("[say]\n0=name\n1=text\n"));
  WriteFile("macro.iet",
            Utf8ToShiftJis("*say\n[debugprint data=$name][debugprint data=$text][return]"));
  Start(Utf8ToShiftJis("[macroadd file=macro.iet]\nsay 花子,こんにちは\n"));
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("花子", "こんにちは"));
}

}  // namespace
}  // namespace velmora
