// The position record: what a call saves and a return brings back, and its
// saved form.
#include "engine/caret.h"

#include "engine/read_history.h"
#include "engine_fixture.h"
#include "storage/serializer.h"

namespace velmora {
namespace {

using ::testing::ElementsAre;

// The handler runs in the middle of the one-second wait, and its return brings back the same
// absolute deadline (kStartTime + 1000) rather than starting a new second, so "after" appears only
// once the frames run in total pass that deadline.
TEST_F(EngineTest, ReturnFromAnEventHandlerResumesTheTimedClickWaitItInterrupted) {
  Start(
      "[setonpush key=66 label=h call=1][wait time=1000 input=1][debugprint data=after]"
      "[return]\n*h\n[debugprint data=h][return]");
  RunFrames(2);
  Press(66);
  EXPECT_THAT(Printed(), ElementsAre("h"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitClick);
  // The same deadline as before the call: the wait ends after one second.
  EXPECT_EQ(m_engine->GetWaitConditions().time_limit, kStartTime + 1000);
  RunFrames(56);
  EXPECT_THAT(Printed(), ElementsAre("h"));
  RunFrames(5);
  EXPECT_THAT(Printed(), ElementsAre("h", "after"));
}

TEST_F(EngineTest, CallFromARunningScriptReturnsRunning) {
  WriteFile("sub.iet", "[debugprint data=sub][return]");
  // The call and its return happen within a single frame: "sub" and "back" print, and the script
  // stops at the click wait, so "end" never prints.
  Start("[call file=sub.iet][debugprint data=back][@][debugprint data=end]");
  RunFrames(1);
  EXPECT_THAT(Printed(), ElementsAre("sub", "back"));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitClick);
}

// The last argument is the block's line; the Repair cases below compare blocks by name and line
// against their positions in an edited list.
ScriptBlockPtr Block(const char* name, int32_t line) {
  return std::make_shared<CScriptBlock>(name, "k", "v", line);
}

// Saves the caret as object 3 and reads it into a fresh caret through a second serializer; Attach
// returns false on success and ReadObject true, so the checks here catch a saved form that cannot
// be read back.
CCaret ReadBack(const CCaret& caret) {
  CSerializer writer;
  writer.WriteObject(3, caret);
  CSerializer reader;
  EXPECT_FALSE(reader.Attach(writer.Finish()));
  CCaret read;
  EXPECT_TRUE(reader.ReadObject(3, read));
  return read;
}

// Reading back drops every pending wait: a timed, sound or text tween wait comes back as running,
// with its own reason moved into previous (the text tween case turns previous from click into
// condition). Hide and backlog come back as the state beneath them, and the auto answer time is
// cleared to 0.
TEST(CaretTest, SavedReasonsFollowThePendingWaits) {
  struct Case {
    const char* what;
    int32_t reason;
    int32_t previous;
    CWaitConditions wait;
    int32_t resume;
    int32_t second;
  };
  CWaitConditions timed;
  timed.time_limit = 500;
  CWaitConditions sound;
  sound.sound = true;
  sound.sound_channel = "se1";
  CWaitConditions text;
  text.text_tween = true;
  const Case cases[] = {
      {"plain click wait", kWaitClick, kWaitRunning, {}, kWaitClick, kWaitRunning},
      {"timed click wait", kWaitClick, kWaitRunning, timed, kWaitRunning, kWaitClick},
      {"sound wait", kWaitCondition, kWaitRunning, sound, kWaitRunning, kWaitCondition},
      {"text tween wait", kWaitCondition, kWaitClick, text, kWaitRunning, kWaitCondition},
      {"stop", kWaitStop, kWaitRunning, {}, kWaitStop, kWaitRunning},
      {"hide entered from a click wait", kWaitHide, kWaitClick, {}, kWaitClick, kWaitClick},
      {"backlog entered from a stop", kWaitBacklog, kWaitStop, {}, kWaitStop, kWaitStop},
  };
  for (const Case& c : cases) {
    CCaret caret;
    caret.wait_reason = c.reason;
    caret.previous_wait_reason = c.previous;
    caret.wait = c.wait;
    caret.auto_answer_time = 900;
    const CCaret read = ReadBack(caret);
    EXPECT_EQ(read.wait_reason, c.resume) << c.what;
    EXPECT_EQ(read.previous_wait_reason, c.second) << c.what;
    EXPECT_FALSE(read.wait.IsPending()) << c.what;
    EXPECT_EQ(read.auto_answer_time, 0u) << c.what;
  }
}

TEST(CaretTest, PositionQueueAndBlockRoundTrip) {
  CCaret caret;
  // The name is kept as raw bytes, not converted.
  caret.file = "\x83\x65\x83\x58\x83\x67.iet";  // a Shift_JIS name
  caret.index = 42;
  caret.reserved = {Block("first", -1), Block("second", -2)};
  caret.block = Block("print", 7);
  const CCaret read = ReadBack(caret);
  EXPECT_EQ(read.file, caret.file);
  EXPECT_EQ(read.index, 42);
  ASSERT_EQ(read.reserved.size(), 2u);
  EXPECT_EQ(*read.reserved[0], *caret.reserved[0]);
  EXPECT_EQ(*read.reserved[1], *caret.reserved[1]);
  ASSERT_TRUE(read.block);
  EXPECT_EQ(*read.block, *caret.block);

  // Nothing queued and no copy: the reader keeps an empty queue and no block.
  const CCaret bare = ReadBack(CCaret{});
  EXPECT_TRUE(bare.reserved.empty());
  EXPECT_FALSE(bare.block);
}

// The int32 under key 5 does not become the index: the index keeps the 7 set before the read, and
// only the file comes from key 3.
TEST(CaretTest, ReaderAcceptsTheOlderPositionKeyAndKeepsMissingFields) {
  CSerializer writer;
  writer.BeginObject(3);
  writer.WriteString(3, "a.iet");
  writer.WriteInt32(5, 99);
  writer.EndObject();
  CSerializer reader;
  ASSERT_FALSE(reader.Attach(writer.Finish()));
  CCaret read;
  read.index = 7;
  ASSERT_TRUE(reader.ReadObject(3, read));
  EXPECT_EQ(read.file, "a.iet");
  EXPECT_EQ(read.index, 7);
}

TEST(CaretTest, RepairFindsTheBlockAgain) {
  // Positions 0 to 4; the two "x" blocks sit at 3 and 4.
  const ScriptBlockList edited = {Block("new", 1), Block("a", 2), Block("b", 3), Block("x", 4),
                                  Block("x", 6)};
  struct Case {
    const char* what;
    int32_t index;
    ScriptBlockPtr copy;
    CCaret::ERepair result;
    int32_t index_after;
  };
  const Case cases[] = {
      {"unchanged", 2, Block("b", 3), CCaret::ERepair::kStands, 2},
      {"moved by an inserted line", 1, Block("b", 3), CCaret::ERepair::kMoved, 2},
      {"index outside the file", 10, Block("a", 2), CCaret::ERepair::kMoved, 1},
      {"block gone", 1, Block("c", 9), CCaret::ERepair::kLost, 1},
      // Whole lines inserted: the tag is found on its new line, the nearest
      // of equal tags winning over the first.
      {"moved to another line", 0, Block("b", 1), CCaret::ERepair::kMoved, 2},
      {"nearest of equal tags", 4, Block("x", 1), CCaret::ERepair::kMoved, 4},
      {"no copy", 5, nullptr, CCaret::ERepair::kStands, 5},
  };
  for (const Case& c : cases) {
    CCaret caret;
    caret.index = c.index;
    caret.block = c.copy;
    EXPECT_EQ(caret.Repair(edited), c.result) << c.what;
    EXPECT_EQ(caret.index, c.index_after) << c.what;
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// GetMarks on a file with no marks must not break the round trip. Reading replaces the whole
// history, so the stale mark set beforehand is gone afterwards.
TEST(ReadHistoryTest, RoundTripsThroughTheSerializer) {
  CReadHistory history;
  for (int32_t index : {0, 7, 8, 100}) history.Mark("main.iet", index);
  history.Mark("\x83\x65.iet", 3);
  history.GetMarks("empty.iet");
  CSerializer writer;
  writer.WriteObject(1, history);
  CSerializer reader;
  ASSERT_FALSE(reader.Attach(writer.Finish()));
  CReadHistory read;
  read.Mark("stale.iet", 1);
  ASSERT_TRUE(reader.ReadObject(1, read));
  // The range runs to 101 so that the unmarked neighbours of 0, 7, 8 and 100 are compared as well.
  for (int32_t index = 0; index <= 101; ++index) {
    EXPECT_EQ(read.IsRead("main.iet", index), history.IsRead("main.iet", index)) << index;
  }
  EXPECT_TRUE(read.IsRead("\x83\x65.iet", 3));
  EXPECT_FALSE(read.IsRead("stale.iet", 1));
}

TEST(ReadHistoryTest, DamagedCountsAreRefused) {
  CSerializer writer;
  writer.BeginObject(1);
  writer.WriteCount(1, 1);
  writer.WriteString(0, "a.iet");
  writer.WriteUInt32(0, 0x7FFFFFFF);  // far more marks than bytes follow
  writer.EndObject();
  CSerializer reader;
  ASSERT_FALSE(reader.Attach(writer.Finish()));
  CReadHistory read;
  read.Mark("kept.iet", 2);
  // The result is left unchecked; the checks that follow show the history keeps its earlier mark
  // and takes nothing from the damaged data.
  reader.ReadObject(1, read);
  EXPECT_TRUE(read.IsRead("kept.iet", 2));
  EXPECT_FALSE(read.IsRead("a.iet", 0));
}

}  // namespace
}  // namespace velmora
