// Flow control: conditionals, jumps, calls, macros and the tag tag.
#include "engine_fixture.h"
#include "script/precompiled_script.h"
#include "script/velmora_parser.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

// Each case is an [if]/[elseif]/[else] chain with a trailing print, so "after" must follow
// whichever branch ran; "0abc" takes the else branch and "1abc" the first one, so text with a
// leading digit is judged by that digit.
TEST_F(EngineTest, ConditionalsTakeTheirBranches) {
  struct Case {
    const char* a;
    const char* b;
    const char* expected;
  } cases[] = {
      {"1", "1", "first"},   {"0", "1", "second"},   {"0", "0", "else"},
      {"0abc", "0", "else"}, {"1abc", "0", "first"},
  };
  // Start builds a new engine each pass and the log is cleared first, so Printed sees only the
  // current case's output.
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
  // $arg is never set, so the called label prints "0"; [return] then resumes main.iet right after
  // the call.
  WriteFile("sub.iet", "*entry\n[debugprint data=$arg][return]\n*other\n[debugprint data=other]");
  Start(
      "[call file=sub.iet label=entry][debugprint data=back]"
      "[jump file=sub label=other][debugprint data=never]");
  // The jump names "sub" without an extension and does not return, so "never" is skipped and the
  // script ends at the end of sub.iet.
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("0", "back", "other"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitEnded);
}

TEST_F(EngineTest, MissingPlaceIsReportedAndNothingIsPushed) {
  // Both the missing file and the missing label log the not-found message, and execution goes on
  // to the next tag, which prints the unset $x as "0".
  Start("[call file=nowhere.iet][jump label=nolabel][debugprint data=$x]");
  RunFrames(1);
  EXPECT_TRUE(Logged("指定された場所は見つかりません。"));
  EXPECT_THAT(Printed(), ElementsAre("0"));
  EXPECT_TRUE(m_engine->GetCallStack().empty());
}

TEST_F(EngineTest, MacroParametersAreLocalVariables) {
  WriteFile("macro.iet", "*greet\n[debugprint data=$who][return]");
  // macro.iet is used without a macroadd; who exists only inside the macro, so after its return
  // main.iet sees $who as missing ("0").
  Start("[greet who=Alice][debugprint data=$who]");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("Alice", "0"));
}

TEST_F(EngineTest, TheNewestMacroFileWins) {
  WriteFile("macro.iet", "*m\n[debugprint data=old][return]");
  WriteFile("more.iet", "*m\n[debugprint data=new][return]");
  // Trace: more.iet is added last, so [m] prints "new"; adding macro.iet again keeps it in front
  // of more.iet, so "new" again; deleting more.iet leaves only the old definition.
  Start("[macroadd file=more.iet][m][macroadd file=macro.iet][m][macrodel file=more.iet][m]");
  RunFrames(1);
  // Adding a listed file again does not move it to the end.
  EXPECT_THAT(Printed(), ElementsAre("new", "new", "old"));
}

TEST_F(EngineTest, TopLevelReturnAndExitEndTheGame) {
  // Both tags are tried in turn, each with a fresh engine from Start.
  for (const char* tag : {"[return]", "[exit]"}) {
    Start(std::string(tag) + "[debugprint data=never]");
    RunFrames(1);
    EXPECT_EQ(m_engine->GetWaitReason(), kWaitEnded) << tag;
    EXPECT_TRUE(Printed().empty()) << tag;
  }
}

TEST_F(EngineTest, TagTagBuildsAndRunsABlock) {
  // The escaped comma stays inside the value, so the first tag prints "a,b"; the second names a
  // parameter with no value and logs the invalid-parameter message.
  Start("[tag data=\"debugprint,data,a\\\\,b\"][tag data=\"debugprint,data\"]");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("a,b"));
  EXPECT_TRUE(Logged("パラメータが不正です。"));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(EngineTest, FileTagCopiesDeletesAndReportsFaults) {
  // 3 * 1048576 / 2 is 1572864 bytes of 'x' plus "end", 1572867 bytes in all, so the copy must
  // carry a large file to its last bytes.
  WriteFile("data.bin", std::string(3 * 1048576 / 2, 'x') + "end");
  WriteFile("old.txt", "old");
  std::filesystem::create_directory(m_dir / "empty");
  // The first copy goes into a folder that does not exist yet; the third copy's destination lies
  // below a plain file and cannot be created.
  Start(
      "[file command=copy src=data.bin dst=copies/out.bin]"
      "[file command=copy src=nothing.bin dst=x.bin]"
      "[file command=copy src=data.bin dst=data.bin/inside]"
      "[file command=delete target=old.txt]"
      "[file command=delete target=never.txt]"
      "[file command=delete target=empty]");
  RunFrames(1);
  std::ifstream copied(m_dir / "copies" / "out.bin", std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(copied)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes.size(), 3u * 1048576 / 2 + 3);
  EXPECT_EQ(bytes.substr(bytes.size() - 3), "end");
  EXPECT_TRUE(Logged("ファイルが見つかりません。"));
  EXPECT_TRUE(Logged("書き込み先ファイルが作成できません。"));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "x.bin"));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "old.txt"));
  // Files only: an empty folder stays.
  EXPECT_TRUE(std::filesystem::is_directory(m_dir / "empty"));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(EngineTest, CallNativeStoresWhatTheModuleReturns) {
  // VELMORA_TEST_NATIVE_MODULE is the built path of the Echo module; the first call uses it as
  // given.
  const std::filesystem::path module = VELMORA_TEST_NATIVE_MODULE;
  // A ".dll" name is tried as ".so" beside it; a bare name is looked up in
  // the game folder.
  std::filesystem::copy_file(module, m_dir / "echo.so");
  // Results: Echo appends "!", Nothing returns a null pointer, and a missing method or a missing
  // module stores nothing usable, so c, d and e read as empty.
  Start(std::string("[callnative module=\"") + module.string() +
        "\" method=Echo param=abc result=a]"
        "[callnative module=echo.dll method=Echo param=xyz result=b]"
        "[callnative module=echo.so method=Nothing param=x result=c]"
        "[callnative module=echo.so method=Missing result=d]"
        "[callnative module=nowhere.dll method=Echo result=e]"
        "[callnative module=echo.so method=Echo param=unstored]");
  RunFrames(1);
  EXPECT_EQ(Var("a"), "abc!");
  EXPECT_EQ(Var("b"), "xyz!");
  EXPECT_EQ(Var("c"), "");
  EXPECT_EQ(Var("d"), "");
  EXPECT_EQ(Var("e"), "");
  // Without "result" the answer is not stored anywhere.
  for (const auto& [name, value] : m_engine->GetVariables().GetMap()) {
    EXPECT_NE(value.GetString(), "unstored!") << name;
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(EngineTest, NestedConditionalsInsideLoops) {
  // Trace: i runs 1 to 4 and the inner loop twice per i, so 1 (odd, not 3) prints "1" twice, 2 and
  // 4 print "even" twice each, and 3 prints "three" twice.
  Start(
      "[var name=i data=0]\n"
      "[loop estimate=\"$i < 4\"]\n"
      "  [var name=i data=\"$i + 1\"][var name=j data=0]\n"
      "  [loop estimate=\"$j < 2\"][var name=j data=\"$j + 1\"]\n"
      "    [if estimate=\"$i % 2 == 0\"][debugprint data=\"even\"]\n"
      "    [elseif estimate=\"$i == 3\"][debugprint data=\"three\"]\n"
      "    [else][debugprint data=$i][/if]\n"
      "  [/loop]\n"
      "[/loop][debugprint data=done]");
  RunFrames(1);
  EXPECT_THAT(Printed(),
              ElementsAre("1", "1", "even", "even", "three", "three", "even", "even", "done"));
}

TEST_F(EngineTest, ScriptNamesWithoutExtensionAndPrecompiledScripts) {
  WriteFile("sub.iet", "*go\n[var name=from data=sub][return]");
  CVelmoraParser parser(kEncodingUtf8);
  // The text script is parsed and written out in the precompiled form, which the engine must load
  // like a text script.
  parser.Load("*entry\n[var name=from data=compiled][return]");
  WriteFile("compiled.iet", WritePrecompiledScript(parser.GetBlocks(), parser.GetLabels()));
  // from is set by sub.iet and copied into a before compiled.iet overwrites it.
  Start("[call file=sub label=go][var name=a data=$from][call file=compiled label=entry]");
  RunFrames(1);
  EXPECT_EQ(Var("a"), "sub");
  EXPECT_EQ(Var("from"), "compiled");
  // "sub" was cached under its file name.
  EXPECT_TRUE(m_engine->GetScripts().Contains("sub.iet"));
  EXPECT_FALSE(m_engine->GetScripts().Contains("sub"));
}

TEST_F(EngineTest, ParseMessagesAreLoggedWithTheFileName) {
  // An [else] with no [if] is a parse message; it must carry the file name and line.
  WriteFile("bad.iet", "[else]\n");
  Start("[call file=bad.iet]");
  RunFrames(1);
  EXPECT_TRUE(Logged("bad.iet(1): ")) << (m_host->lines.empty() ? "" : m_host->lines[0]);
}

TEST_F(EngineTest, WaitVariantsWithoutTheirSubsystemsDoNotWait) {
  // No sound channel and no video exist: those waits end at once; input=2
  // is skipped entirely while skipping.
  Start(
      "[wait se=voice][debugprint data=a][wait video=movie][debugprint data=b]"
      "[skip unread=1][exec command=skip][wait input=2 time=100000][debugprint data=c]");
  RunFrames(2);
  EXPECT_THAT(Printed(), ElementsAre("a", "b", "c"));
}

TEST_F(EngineTest, TimedWaitWithInputEndsOnAClick) {
  // The 100000 ms limit cannot pass within these frames, so only the click ends the wait.
  Start("[wait input=1 time=100000][debugprint data=clicked]");
  RunFrames(3);
  EXPECT_TRUE(Printed().empty());
  Click();
  EXPECT_THAT(Printed(), ElementsAre("clicked"));
}

TEST_F(EngineTest, VarOperationsRunThroughTheEngine) {
  Start(
      "[var name=list system=explode source=\"a,b\\\\,c,,d\"]"
      "[var name=joined system=implode source=list delimiter=\"/\"]"
      "[var name=cut system=substr source=abcde position=2 length=4]");
  RunFrames(1);
  EXPECT_EQ(Var("list.size"), "4");
  EXPECT_EQ(Var("list.1"), "b,c");
  EXPECT_EQ(Var("joined"), "a/b,c//d");
  EXPECT_EQ(Var("cut"), "");
  EXPECT_TRUE(Logged("合計"));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(EngineTest, ResetRestartsTheScenarioAndClearsPlayVariables) {
  Start(
      "[var name=g.n data=\"$g.n + 1\"][var name=t.seen data=$g.n]"
      "[if estimate=\"$g.n < 3\"][var name=x data=1][reset][/if]"
      "[debugprint data=$x][debugprint data=$s.engineversion]");
  RunFrames(1);
  // Each reset cleared x; the third pass prints it as missing (0). System
  // variables survive a reset.
  EXPECT_EQ(Var("g.n"), "3");
  EXPECT_THAT(Printed(), ElementsAre("0", "2802"));
}

}  // namespace
}  // namespace velmora
