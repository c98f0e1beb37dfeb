// The engine object's methods as Lua scripts use them.
#include <filesystem>

#include "input/velmora_input.h"
#include "lua_fixture.h"
#include "storage/magic_path.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

// Each listed name must be a function on the engine object E, which scripts call with a colon.
TEST_F(LuaTest, EveryMethodIsRegistered) {
  Start("");
  for (const char* name : {"include",
                           "debug",
                           "debugSkip",
                           "setHttpResponse",
                           "now",
                           "random",
                           "convertEncoding",
                           "file",
                           "isFileExists",
                           "setMagicPath",
                           "tag",
                           "enqueueTag",
                           "var",
                           "setTagFilter",
                           "setEventFilter",
                           "setLogFilter",
                           "getScriptStatus",
                           "setScriptStatus",
                           "getScriptWaitReason",
                           "getScriptStack",
                           "setScriptStack",
                           "getScriptBlock",
                           "restoreFontCache",
                           "setEventHandler",
                           "bindSurface",
                           "bindSurfaceAsync",
                           "unbindSurface",
                           "clearSurfaceLoadQueue",
                           "isLoadingSurface",
                           "loadPngComments",
                           "isPush",
                           "isDown",
                           "isDownEdge",
                           "isUpEdge",
                           "isDecide",
                           "getMousePoint",
                           "getTouchCount",
                           "getTouchPoint",
                           "setUseMultiTouch",
                           "setUseTouchHold",
                           "setFlickSensitivity",
                           "overrideKey",
                           "callShellExecute",
                           "writeClipboard",
                           "dumpMemoryStatus"}) {
    EXPECT_EQ(Eval(std::string("type(E.") + name + ")"), "function") << name;
  }
}

// The first array element is the tag name. Other string keys become parameters, and numbers are
// rounded down: 1.7 gives "1" and −1.5 gives "−2". A bare string runs the tag with no parameters,
// which prints an empty line.
TEST_F(LuaTest, TagBuildsBlocksFromNamesAndTables) {
  Start("");
  // Numbers are rounded down; keys that are not strings and values of other
  // kinds are left out.
  Run("E:tag({'debugprint', data = 1.7, level = 0, [2] = 'x', flag = true})");
  Run("E:tag({'debugprint', data = -1.5})");
  Run("E:tag('debugprint')");
  EXPECT_THAT(Printed(), ElementsAre("1", "-2", ""));
  // A wrong argument is reported and runs nothing.
  Run("E:tag(5) E:tag({5}) E.tag('debugprint')");
  EXPECT_TRUE(Logged("tagの引数が不正です"));
  // Still three lines, so none of the rejected calls ran its tag.
  EXPECT_EQ(Printed().size(), 3u);
}

TEST_F(LuaTest, TagBlocksPointAtTheLuaCallerInDebugMode) {
  WriteFile("caller.lua", "E:tag({'debugprint', data = 'x'})\n\nE:tag({'nosuchtag'})\n");
  Start("");
  Run("E:include('caller.lua')");
  EXPECT_TRUE(Logged("caller.lua(1): [debugprint data=\"x\"]"));
  EXPECT_TRUE(Logged("caller.lua(3): [nosuchtag]"));
}

// q prints "now" at once, while its queued tags run after calllua returns. The queued stop then
// halts the script before the block that prints "script".
TEST_F(LuaTest, EnqueuedTagsRunBeforeTheNextScriptBlock) {
  Start(std::string(kPrinter) +
        "[lua]function q(e) e:enqueueTag({'debugprint', data = 500}) "
        "e:enqueueTag('stop') p(e, 'now') end[/lua]"
        "[calllua function=q][debugprint data=script]");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("now", "500"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitStop);
}

TEST_F(LuaTest, VarEvaluatesExpressions) {
  Start("[var name=count data=5]");
  RunFrames(1);
  // The argument is evaluated as an expression that can read script variables such as count.
  EXPECT_EQ(Eval("E:var('1+2')"), "3");
  EXPECT_EQ(Eval("E:var('count * 2')"), "10");
  EXPECT_EQ(Eval("E:var('count')"), "5");
  // A non-string argument returns nil and logs the bad-argument message.
  EXPECT_EQ(Eval("E:var(1)"), "nil");
  EXPECT_TRUE(Logged("Lua: varの引数が不正です"));
}

TEST_F(LuaTest, ScriptStatusAndWaitReason) {
  Start("[wait time=500 input=1]");
  RunFrames(1);
  EXPECT_EQ(Eval("E:getScriptStatus()"), "1");
  // The wait's end time is the fixture's start time plus the 500 from the tag.
  EXPECT_EQ(Eval("E:getScriptWaitReason().time"), std::to_string(kStartTime + 500));
  EXPECT_EQ(Eval("E:getScriptWaitReason().sound"), "nil");
  Run("E:setScriptStatus(3)");
  // Status 3 stops the script, and the previous wait reason, click, is kept.
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitStop);
  EXPECT_EQ(m_engine->GetPreviousWaitReason(), kWaitClick);
}

// After the call and the stop in sub.iet, the stack holds main.iet at index 1 (the block after the
// call) and sub.iet at index 2 (the block after the stop).
TEST_F(LuaTest, ScriptStackRoundTrips) {
  WriteFile("sub.iet", "[debugprint data=sub1][stop][debugprint data=sub2][return]");
  Start("[call file=sub.iet][debugprint data=back]");
  RunFrames(1);
  // The queued tag belongs to the current position, so it appears in the second saved entry.
  Run("E:enqueueTag({'debugprint', data = 'queued'})");
  Run("saved = E:getScriptStack()");
  EXPECT_EQ(Eval("#saved"), "2");
  EXPECT_EQ(Eval("saved[1].file .. ':' .. saved[1].index"), "main.iet:1");
  EXPECT_EQ(Eval("saved[2].file .. ':' .. saved[2].index"), "sub.iet:2");
  EXPECT_EQ(Eval("saved[2].reservedCommands[0][0] .. saved[2].reservedCommands[0].parameter.data"),
            "debugprintqueued");

  // Somewhere else entirely, then back.
  Run("E:setScriptStack({{file = 'main.iet', index = 1}})");
  EXPECT_TRUE(m_engine->GetCallStack().empty());
  EXPECT_EQ(m_engine->GetCurrentFile(), "main.iet");
  EXPECT_TRUE(m_engine->GetReservedTags().empty());
  Run("E:setScriptStack(saved)");
  EXPECT_EQ(m_engine->GetCallStack().size(), 1u);
  EXPECT_EQ(m_engine->GetCurrentFile(), "sub.iet");
  EXPECT_EQ(m_engine->GetPosition(), 2);
  Run("E:setScriptStatus(0)");
  RunFrames(1);
  // "sub1" was printed before the save. The restored queue runs before the rest of sub.iet, and
  // the return then goes back to main.
  EXPECT_THAT(Printed(), ElementsAre("sub1", "queued", "sub2", "back"));

  // An entry without a string file, and an empty stack, are each rejected with the logged message.
  Run("E:setScriptStack({{file = 1}}) E:setScriptStack({})");
  EXPECT_TRUE(Logged("setScriptStackの引数が不正です"));
}

TEST_F(LuaTest, GetScriptBlockReadsLoadedScripts) {
  Start("[debugprint data=x level=0]\n[@]");
  // [0] is the tag name, line counts from 1, and parameter holds the tag's parameters.
  EXPECT_EQ(Eval("E:getScriptBlock({file = 'main.iet', index = 0})[0]"), "debugprint");
  EXPECT_EQ(Eval("E:getScriptBlock({file = 'main.iet', index = 0}).line"), "1");
  EXPECT_EQ(Eval("E:getScriptBlock({file = 'main.iet', index = 0}).parameter.data"), "x");
  // A block index out of range gives an empty table and logs a message; a file that is not loaded
  // also gives an empty table.
  EXPECT_EQ(Eval("next(E:getScriptBlock({file = 'main.iet', index = 99}))"), "nil");
  EXPECT_TRUE(Logged("getScriptBlockの引数が不正です。指定されたブロックは見つかりません"));
  EXPECT_EQ(Eval("next(E:getScriptBlock({file = 'other.iet', index = 0}))"), "nil");
}

// The handler named in onDebugSkipOut is called once the skip ends.
TEST_F(LuaTest, DebugSkipRunsFastToItsTarget) {
  Start(std::string(kPrinter) +
        "[lua]function out(e) p(e, 'out') end "
        "function skip(e) e:setEventHandler({onDebugSkipOut = 'out'}) "
        "e:debugSkip({label = 'target'}) end[/lua]\n"
        "[calllua function=skip]\n"
        "[debugprint data=one][@]\n"
        "[debugprint data=two][@]\n"
        "*target\n"
        "[debugprint data=three][@]\n"
        "[debugprint data=four]\n");
  // The skip passes every wait in one frame and ends at the first wait from
  // which the next block is the target.
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("one", "two", "out"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitClick);
  // The target resets to 0 when the skip ends, and the script then waits for a click before the
  // target block.
  EXPECT_EQ(m_engine->GetModes().debug_skip_target, 0);
  Click();
  EXPECT_THAT(Printed(), ElementsAre("one", "two", "out", "three"));
}

TEST_F(LuaTest, DebugSkipFindsLinesAndReportsMissingTargets) {
  Start("[debugprint data=a]\n[debugprint data=b]\n[@]");
  Run("E:debugSkip({line = 2})");
  EXPECT_EQ(m_engine->GetModes().debug_skip_target, 1);
  m_engine->GetModes().debug_skip_target = 0;
  Run("E:debugSkip({label = 'nowhere'}) E:debugSkip({line = 40})");
  // An unknown label and a line past the end both leave the target at 0 and log that it was not
  // found.
  EXPECT_EQ(m_engine->GetModes().debug_skip_target, 0);
  EXPECT_TRUE(Logged("debugSkipのターゲットを見つけられませんでした。"));
  Run("E:debugSkip({index = 'x'})");
  EXPECT_TRUE(Logged("debugSkipの引数が不正です"));
}

TEST_F(LuaTest, DebugWritesLinesWithTheLuaLocation) {
  WriteFile("log.lua",
            "E:debug('plain')\nE:debug({data = 'raw', raw = true, level = 1})\n"
            "E:debug({data = 'too deep', level = 3})\nE:debug({data = 1})\n");
  Start("", 2);
  // A path that opens as a plain file: its chunk is named "@path".
  Run("E:include('" + (m_dir / "log.lua").string() + "')");
  // Lines logged from this file carry "log.lua" and the line that called debug.
  EXPECT_TRUE(Logged("log.lua(1): plain"));
  // raw = true writes the text without the location prefix.
  EXPECT_NE(std::find(m_host->lines.begin(), m_host->lines.end(), "raw"), m_host->lines.end());
  // With the level this fixture is started with, a level-3 message is not written.
  EXPECT_FALSE(Logged("too deep"));
  EXPECT_TRUE(Logged("log.lua(4): debugの引数が不正です"));
  Run("E:dumpMemoryStatus()");
  EXPECT_TRUE(Logged("Lua: dumpMemoryStatusはVitaのみをサポートします"));
}

TEST_F(LuaTest, IncludeFallsBackToTheDataSet) {
  // The fixture's game folder is not the working folder: only the data-set
  // layer finds the file, and its chunk name carries no "@".
  WriteFile("inc.lua", "included = (included or 0) + 1\nE:debug('hello')\n");
  Start("");
  Run("E:include('inc.lua')");
  // The file ran exactly once, so the counter is 1.
  EXPECT_EQ(Eval("included"), "1");
  // Without "@" in the chunk name, the message carries no file(line) location.
  EXPECT_TRUE(Logged("Lua: hello"));
  Run("E:include('missing.lua')");
  EXPECT_TRUE(Logged("includeで対象のファイルが見つかりません"));
  WriteFile("broken.lua", "x = = 1");
  Run("E:include('broken.lua')");
  // Lua names a chunk with no "@" as [string "..."] in its error messages.
  EXPECT_TRUE(Logged("[string \"broken.lua\"]:1:"));
}

TEST_F(LuaTest, FilesAndMagicPaths) {
  WriteFile("data.txt", std::string("a\0b", 3));
  std::filesystem::create_directories(m_dir / "real");
  WriteFile("real/inner.txt", "inner");
  Start("");
  // The contents come back whole, including the NUL byte, so the length is 3.
  EXPECT_EQ(Eval("#E:file('data.txt')"), "3");
  EXPECT_EQ(Eval("E:file('none.txt')"), "nil");
  EXPECT_TRUE(Logged("指定されたファイルが見つかりません"));
  EXPECT_EQ(Eval("E:isFileExists('data.txt')"), "true");
  EXPECT_EQ(Eval("E:isFileExists('none.txt')"), "false");
  // Two elements map the alias to a folder; one element removes the alias.
  Run("E:setMagicPath({'alias', 'real'})");
  std::string prefix;
  EXPECT_TRUE(FindMagicPath("alias", prefix));
  EXPECT_EQ(prefix, "real");
  Run("E:setMagicPath({'alias'})");
  EXPECT_FALSE(FindMagicPath("alias", prefix));
  // The magic paths are held by free functions, so the alias is cleared here to keep it out of
  // later tests.
  ClearMagicPaths();
}

TEST_F(LuaTest, ConvertEncodingAndUtilities) {
  Start("");
  // "あ" in UTF-8 and Shift_JIS.
  EXPECT_EQ(Eval("E:convertEncoding({from = 'utf8', to = 'sjis', source = '\\227\\129\\130'}) == "
                 "'\\130\\160'"),
            "true");
  // With no "from" given, the source is read as Shift_JIS, as the expected UTF-8 result shows.
  EXPECT_EQ(Eval("E:convertEncoding({to = 'utf8', source = '\\130\\160'}) == '\\227\\129\\130'"),
            "true");
  // An unsupported target encoding returns nil and logs the bad-argument message.
  EXPECT_EQ(Eval("E:convertEncoding({from = 'utf8', to = 'latin1', source = 'x'})"), "nil");
  EXPECT_TRUE(Logged("convertEncodingの引数が不正です"));
  const int now = std::stoi(Eval("E:now()"));
  EXPECT_GE(now, 0);
  Run("r = {} for i = 1, 200 do r[i] = E:random() end");
  // Each of the 200 draws falls between 0 and 65535.
  EXPECT_EQ(Eval("math.min(unpack(r)) >= 0 and math.max(unpack(r)) <= 65535"), "true");
  EXPECT_EQ(Eval("E:getTouchCount()"), "0");
  EXPECT_EQ(Eval("E:isLoadingSurface()"), "false");
  EXPECT_EQ(Eval("E:loadPngComments('a.png')"), "nil");
}

TEST_F(LuaTest, InputQueriesAndOverrides) {
  Start("");
  m_device->keys[65] = true;
  // A frame is run so the engine reads the fake device's key state.
  RunFrames(1);
  EXPECT_EQ(Eval("E:isDown(65)"), "true");
  EXPECT_EQ(Eval("E:isDown(66)"), "false");
  Run("E:overrideKey({key = 66, status = 2})");
  EXPECT_EQ(m_engine->GetInput().GetOverride(66), 2);
  // A key given as a string is rejected: the call returns nil and logs the message.
  EXPECT_EQ(Eval("E:isDown('65')"), "nil");
  EXPECT_TRUE(Logged("isDownの引数が不正です"));
  EXPECT_EQ(Eval("type(E:getMousePoint().x)"), "number");
}

TEST_F(LuaTest, CallShellExecuteRunsProgramsWithoutAShell) {
  Start("");
  // With block = true the call waits for the program and returns its exit code, 7 here.
  EXPECT_EQ(Eval("E:callShellExecute({file = '/bin/sh', option = \"-c 'exit 7'\", block = true})"),
            "7");
  // No shell: the option's $ and ; reach the program as they are.
  Run("E:callShellExecute({file = '/bin/sh', option = \"-c 'test \\\"$0\\\" = \\\"a;b\\\"' "
      "'a;b'\", block = true})");
  // $0 arrives as the literal "a;b", so the test command exits with 0; a shell would have expanded
  // the $ and split the line at the ;.
  EXPECT_EQ(Eval("E:callShellExecute({file = '/bin/sh', option = \"-c 'test \\\"$0\\\" = "
                 "\\\"a;b\\\"' 'a;b'\", block = true})"),
            "0");
  // A call without a file returns nil and logs the bad-argument message.
  EXPECT_EQ(Eval("E:callShellExecute({option = 'x'})"), "nil");
  EXPECT_TRUE(Logged("callShellExecuteの引数が不正です"));
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

TEST_F(LuaTest, QueuedTagsBelongToTheirPosition) {
  // A queued call does not carry the next queued tag into the subroutine:
  // that tag waits at the position the call left.
  WriteFile("sub.iet", "[debugprint data=sub][stop][debugprint data=sub2][return]");
  Start("[stop][debugprint data=end]");
  RunFrames(1);
  // The call runs first, enters sub.iet, prints "sub" and stops there. The queued "next" stays
  // with the main position that the call left.
  Run("E:enqueueTag({'call', file = 'sub.iet'}) E:enqueueTag({'debugprint', data = 'next'})");
  Run("E:setScriptStatus(0)");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("sub"));
  // The saved position lists its own queue, numbered from 1.
  Run("saved = E:getScriptStack()");
  EXPECT_EQ(Eval("#saved"), "2");
  // Here the queue is read from index 1, and the sub entry's queue is empty.
  EXPECT_EQ(Eval("saved[1].reservedCommands[1].parameter.data"), "next");
  EXPECT_EQ(Eval("#saved[2].reservedCommands"), "0");
  // Replacing the stack with its own picture keeps each queue in its place.
  Run("E:setScriptStack({{file = 'main.iet', index = 0}}) E:setScriptStack(saved)");
  ASSERT_EQ(m_engine->GetCallStack().size(), 1u);
  // After restoring, the main entry in the call stack again holds its one queued tag.
  EXPECT_EQ(m_engine->GetCallStack().front().reserved.size(), 1u);
  Run("E:setScriptStatus(0)");
  RunFrames(1);
  // sub.iet finishes, and its return reaches main, where "next" runs before the rest of main.
  EXPECT_THAT(Printed(), ElementsAre("sub", "sub2", "next", "end"));
}

}  // namespace
}  // namespace velmora
