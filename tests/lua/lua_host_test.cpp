// The Lua host seen through scenarios: [lua] sections, calllua, the hooks
// and the three filters.
#include "lua_fixture.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Main.iet's sections set order to 'a' and then append 'b'. The section in sub.iet runs only when
// [call] loads that file, so the first show prints "ab" and the second prints "abc". show is
// defined by a section placed after the calllua tags that call it, which works only because
// sections run at load.
TEST_F(LuaTest, LuaSectionsRunAtLoadInFileOrder) {
  WriteFile("sub.iet", "[lua]order = order .. 'c'[/lua]");
  Start(std::string(kPrinter) +
        "[lua]order = 'a'[/lua]\n"
        "[debugprint data=first]\n"
        "[lua]order = order .. 'b'[/lua]\n"
        "[calllua function=show][call file=sub.iet][calllua function=show]\n"
        "[lua]function show(e) p(e, order) end[/lua]");
  // Every section of main.iet has run before its first block.
  EXPECT_EQ(Eval("order"), "ab");
  // Printed keeps the debugprint output in order, so "first" before "ab" shows that the calllua
  // blocks run in script order after the plain tag.
  RunFrames(2);
  EXPECT_THAT(Printed(), ElementsAre("first", "ab", "abc"));
}

TEST_F(LuaTest, SyntaxErrorNamesTheScenarioFileAndLine) {
  Start("[debugprint data=a]\n\n[lua]\nx = = 1\n[/lua]");
  EXPECT_TRUE(Logged("main.iet(3): [Lua] [string"));
  EXPECT_TRUE(Logged("unexpected symbol"));
}

// The second argument is a table of every tag parameter, the function name included. So
// t['function'] is "a.b.c" and t.x is 7, printed as "a.b.c 7".
TEST_F(LuaTest, CallluaFollowsADottedNameAndPassesTheParameters) {
  Start(std::string(kPrinter) +
        "[lua]a = {b = {c = function(e, t) p(e, t['function'] .. ' ' .. t.x) end}}[/lua]"
        "[calllua function=a.b.c x=7]");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("a.b.c 7"));
}

// The fourth tag has an empty function name and is reported like the other three.
TEST_F(LuaTest, CallluaOfAMissingFunctionReportsNotFound) {
  // A missing step, a non-table step and a value that is no function all
  // give the same text, never a Lua error.
  Start(
      "[lua]a = {b = 1, s = 'text'}[/lua]"
      "[calllua function=a.x.c][calllua function=a.b.c][calllua function=a.s][calllua function=]");
  RunFrames(1);
  // Counting matches instead of checking presence shows that each of the four tags reports exactly
  // once.
  int reports = 0;
  for (const std::string& line : m_host->lines) {
    if (line.find("指定されたfunctionが見つかりません") != std::string::npos) ++reports;
  }
  EXPECT_EQ(reports, 4);
}

// Mod reaches Base.greet through an __index table and Lazy through an __index function.
// Deep.inner.greet goes through a plain field and then Mod's metatable.
TEST_F(LuaTest, CallluaAndHooksFollowIndexLikeFieldAccess) {
  // Class-style modules: methods found through __index tables and functions,
  // also for hooks.
  Start(std::string(kPrinter) +
        "[lua]Base = {} function Base.greet(e, t) p(e, 'greet ' .. t.x) end"
        " function Base.tick(e) ticks = (ticks or 0) + 1 end"
        " Mod = setmetatable({}, {__index = Base})"
        " Lazy = setmetatable({}, {__index = function(t, k) return Base[k] end})"
        " Deep = {inner = Mod}"
        " function setup(e) e:setEventHandler({onEnterFrame = 'Lazy.tick'}) end[/lua]"
        "[calllua function=Mod.greet x=1][calllua function=Lazy.greet x=2]"
        "[calllua function=Deep.inner.greet x=3][calllua function=setup]"
        "[@]");
  // Three frames leave ticks at 2, because the onEnterFrame hook is set by calllua during frame 1
  // and runs only in frames 2 and 3.
  RunFrames(3);
  EXPECT_THAT(Printed(), ElementsAre("greet 1", "greet 2", "greet 3"));
  EXPECT_EQ(Eval("ticks"), "2");
}

// Bad's __index raises, so its error text is logged. Empty's __index table has no run, which gives
// the not-found report. Neither stops the script, since goes_on still prints.
TEST_F(LuaTest, AFailingIndexLookupIsAnErrorMessage) {
  Start(
      "[lua]Bad = setmetatable({}, {__index = function() error('no such member') end})"
      " Empty = setmetatable({}, {__index = {}})[/lua]"
      "[calllua function=Bad.run][calllua function=Empty.run][debugprint data=goes_on]");
  RunFrames(1);
  EXPECT_TRUE(Logged("no such member"));
  EXPECT_TRUE(Logged("指定されたfunctionが見つかりません"));
  EXPECT_THAT(Printed(), ElementsAre("goes_on"));
}

TEST_F(LuaTest, CallluaReportsALuaErrorWithItsText) {
  Start("[lua]function bad(e) error('broken here') end[/lua][calllua function=bad]");
  RunFrames(1);
  // The log line names the failing tag with its quoted parameter, then Lua's message with its
  // chunk name.
  EXPECT_TRUE(Logged("[calllua function=\"bad\"] [string"));
  EXPECT_TRUE(Logged("broken here"));
}

TEST_F(LuaTest, FunctionsGetTheEngineObjectFirst) {
  Start(std::string(kPrinter) +
        "[lua]function f(e, t) p(e, tostring(e) .. ' ' .. type(t)) end[/lua]");
  // CallFunction with nullptr passes no parameter table, so t arrives as nil, while tostring of
  // the engine object gives "CLua".
  m_lua->GetLua()->CallFunction("f", nullptr);
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("CLua nil"));
}

TEST_F(LuaTest, EnterFrameHookRunsEveryFrameBeforeTheScript) {
  Start(
      "[lua]n = 0 function tick(e) n = n + 1 end[/lua]"
      "[lua]function setup(e) e:setEventHandler({onEnterFrame = 'tick'}) end[/lua]"
      "[calllua function=setup][@]");
  // [@] holds the script at a click wait so frames keep coming. The hook, set during frame 1,
  // counts frames 2 to 4, which gives 3.
  RunFrames(4);
  // Frame 1 ran the hook before calllua set it.
  EXPECT_EQ(Eval("n"), "3");
}

TEST_F(LuaTest, ClickWaitHooksRunAroundTheWait) {
  // onClickWait is another name of onClickWaitIn.
  Start(std::string(kPrinter) +
        "[lua]function i(e) p(e, 'in') end function o(e) p(e, 'out') end[/lua]"
        "[lua]function setup(e) e:setEventHandler({onClickWait = 'i', onClickWaitOut = 'o'}) end"
        "[/lua][calllua function=setup][debugprint data=before][@][debugprint data=after]");
  // Two frames reach the click wait: "before", then onClickWaitIn prints "in". Click ends the
  // wait, onClickWaitOut prints "out", and only then does the script go on to "after".
  RunFrames(2);
  EXPECT_THAT(Printed(), ElementsAre("before", "in"));
  Click();
  EXPECT_THAT(Printed(), ElementsAre("before", "in", "out", "after"));
}

TEST_F(LuaTest, AFailingHookIsLoggedOnceAndCleared) {
  Start(
      "[lua]calls = 0 function bad(e) calls = calls + 1 error('hook failed') end[/lua]"
      "[lua]function setup(e) e:setEventHandler({onEnterFrame = 'bad', onClickWaitIn = 'bad'}) "
      "end[/lua][calllua function=setup][@]");
  RunFrames(1);  // calllua and the click wait: onClickWaitIn fails
  EXPECT_EQ(Eval("calls"), "1");
  EXPECT_TRUE(Logged("[Lua] onClickWaitIn bad: "));
  RunFrames(3);  // onEnterFrame fails in the next frame, then never runs again
  EXPECT_EQ(Eval("calls"), "2");
  EXPECT_TRUE(Logged("[Lua] onEnterFrame bad: [string"));
  // Both names are empty after their own failures, so each failing hook clears only itself and
  // nothing is left registered.
  EXPECT_TRUE(m_engine->GetHookName(CVelmora::kHookEnterFrame).empty());
  EXPECT_TRUE(m_engine->GetHookName(CVelmora::kHookClickWaitIn).empty());
}

// The wait filter records p.time and answers 1, so the wait tag is dropped and the script does not
// sit for 100000. The debugprint filter answers 0, so that tag runs.
TEST_F(LuaTest, TagFilterDropsTheTagsItAnswersFor) {
  Start(
      "[lua]seen = '' function setup(e) e:setTagFilter({wait = function(e, p) seen = p.time "
      "return 1 end, debugprint = function() return 0 end}) end[/lua]"
      "[calllua function=setup][wait time=100000][debugprint data=after][stop]");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("after"));
  EXPECT_EQ(Eval("seen"), "100000");
  // Reaching kWaitStop within one frame shows the long wait was skipped and [stop] was reached.
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitStop);
}

TEST_F(LuaTest, TagFilterErrorIsLoggedAndTheTagRuns) {
  Start(
      "[lua]function setup(e) e:setTagFilter({debugprint = function() error('no') end}) end"
      "[/lua][calllua function=setup][debugprint data=runs]");
  RunFrames(1);
  // The raising filter is treated as not handling the tag: the error is logged with the tag's name
  // and the tag runs.
  EXPECT_TRUE(Logged("[Lua] TagFilter debugprint: "));
  EXPECT_THAT(Printed(), ElementsAre("runs"));
}

TEST_F(LuaTest, TagFilterSkipsBlocksBuiltByLua) {
  Start(std::string(kPrinter) +
        "[lua]function setup(e) e:setTagFilter({debugprint = function() return 1 end}) "
        "p(e, 'from lua') end[/lua][calllua function=setup][debugprint data=dropped]");
  RunFrames(1);
  // The filter drops every debugprint, yet the one that p sends from Lua through e:tag prints.
  // Only the scenario's own debugprint is dropped.
  EXPECT_THAT(Printed(), ElementsAre("from lua"));
}

TEST_F(LuaTest, LogFilterDropsLinesAndIsRemovedAfterAnError) {
  Start(
      "[lua]function quiet(e, text) if text:find('secret') then return 1 end "
      "if text:find('explode') then error('filter broke') end return 0 end "
      "function setup(e) e:setLogFilter(quiet) end[/lua]"
      "[calllua function=setup][debugprint data=secret][debugprint data=explode]"
      "[debugprint data=secret2]",
      1);
  RunFrames(1);
  // "secret" answers 1 and is dropped. "explode" makes the filter raise, so that line passes and
  // the filter is removed, which lets "secret2" through although it contains "secret".
  EXPECT_THAT(Printed(), ElementsAre("explode", "secret2"));
  EXPECT_TRUE(Logged("[Lua] LogFilter: [string"));
}

TEST_F(LuaTest, EventFilterSeesTheEventAndCanDropIt) {
  Start(
      "[lua]seen = '' function setup(e) e:setEventFilter(function(e, name, p) "
      "seen = name .. ' ' .. p.key .. ' ' .. p.data return 1 end) end[/lua]"
      "[calllua function=setup][setonpush key=66 handler=debugprint data=queued][stop]"
      "[debugprint data=after]");
  RunFrames(1);
  // The filter gets the event name and the parameters, p.key 66 and p.data "queued". Returning 1
  // drops the event, so the debugprint handler never prints.
  Press(66);
  EXPECT_TRUE(Printed().empty());
  // HasSubstr is used because the check covers the key and data but not the exact event name
  // before them.
  EXPECT_THAT(Eval("seen"), HasSubstr(" 66 queued"));
}

TEST_F(LuaTest, ArgumentErrorsAreSilentWhileDebugModeIsOff) {
  Start("[lua]function f(e) e:var(1) end[/lua]");
  m_engine->SetDebugMode(0);
  m_lua->GetLua()->CallFunction("f", nullptr);
  // e:var(1) has a bad argument. With debug mode 0 nothing reaches the host's lines; with mode 1
  // the same call logs the argument error.
  EXPECT_TRUE(m_host->lines.empty());
  m_engine->SetDebugMode(1);
  m_lua->GetLua()->CallFunction("f", nullptr);
  EXPECT_TRUE(Logged("Lua: varの引数が不正です"));
}

}  // namespace
}  // namespace velmora
