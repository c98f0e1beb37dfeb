/*
 * Tests CScriptedInput, which parses an input file of "FRAME WORD ARGUMENTS" lines into events
 * that GetFrame returns for each frame. As with the launcher options, Parse returns true on
 * failure, and GetError then names the file and the line. The tests cover spacing in text and
 * compose, touch events with a finger id and a game point, malformed lines, and key and click
 * lines that add their release on a later frame.
 */
#include "app/scripted_input.h"

#include <gtest/gtest.h>

#include <string>

#include "input/key_codes.h"

namespace velmora {
namespace {

// Parses a whole file under the name "in.txt", reports any parse error as a test failure, and
// returns the events of one frame.
std::vector<CEvent> FrameOf(const std::string& file, int64_t frame) {
  CScriptedInput input;
  EXPECT_FALSE(input.Parse(file, "in.txt")) << input.GetError();
  return input.GetFrame(frame);
}

TEST(ScriptedInputTest, TextKeepsEverySpaceAfterTheOneThatFollowsTheWord) {
  struct Case {
    const char* line;
    EEventType type;
    const char* text;
  };
  // Only the one separator after the word is consumed, so further leading and trailing spaces stay
  // in the text. A tab or several spaces may separate the frame from the word, '#' inside text is
  // kept, and a final '\r' is dropped. A compose line with no text, or only a space, gives empty
  // text.
  const Case cases[] = {
      {"5 text hello", EEventType::kTextInput, "hello"},
      {"5 text  two  spaces ", EEventType::kTextInput, " two  spaces "},
      {"5   text\tx y", EEventType::kTextInput, "x y"},
      {"5 text \xE5\xA4\xAA\xE9\x83\x8E", EEventType::kTextInput, "\xE5\xA4\xAA\xE9\x83\x8E"},
      {"5 text #not a comment\r", EEventType::kTextInput, "#not a comment"},
      {"5 compose \xE3\x81\x8B", EEventType::kTextEditing, "\xE3\x81\x8B"},
      {"5 compose", EEventType::kTextEditing, ""},
      {"5 compose ", EEventType::kTextEditing, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const std::vector<CEvent> events = FrameOf(c.line, 5);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, c.type);
    EXPECT_EQ(events[0].text, c.text);
    // An event belongs only to the frame written on its line.
    EXPECT_TRUE(FrameOf(c.line, 6).empty());
  }
}

TEST(ScriptedInputTest, TouchCarriesTheFingerAndItsGamePoint) {
  // A negative coordinate is accepted as a game point.
  const std::vector<CEvent> events =
      FrameOf("7 touch down 3 100 200\n7 touch move 3 -5 201\n7 touch up 12 0 0\n", 7);
  ASSERT_EQ(events.size(), 3u);
  const EEventType types[] = {EEventType::kTouchDown, EEventType::kTouchMove,
                              EEventType::kTouchUp};
  const int64_t fingers[] = {3, 3, 12};
  const int32_t xs[] = {100, -5, 0};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(events[i].type, types[i]);
    EXPECT_EQ(events[i].finger, fingers[i]);
    EXPECT_EQ(events[i].x, xs[i]);
  }
  EXPECT_EQ(events[1].y, 201);
}

TEST(ScriptedInputTest, MalformedNewEventsNameTheLine) {
  struct Case {
    const char* file;
    const char* error;
  };
  const Case cases[] = {
      {"1 text", "in.txt:1: text takes the text typed"},
      {"\n2 text ", "in.txt:2: text takes the text typed"},
      {"1 text \xFF", "in.txt:1: text takes UTF-8 text"},
      {"1 compose \xC0\xAF", "in.txt:1: compose takes UTF-8 text"},
      {"1 text \xED\xA0\x80", "in.txt:1: text takes UTF-8 text"},
      {"1 text \xE3\x81", "in.txt:1: text takes UTF-8 text"},
      {"1 touch press 1 2 3", "in.txt:1: touch takes down, move or up, then ID X Y"},
      {"1 touch down 1 2", "in.txt:1: touch takes down, move or up, then ID X Y"},
      {"1 touch down x 2 3", "in.txt:1: touch takes down, move or up, then ID X Y"},
      {"1 touch up 1 2 99999999999", "in.txt:1: touch takes down, move or up, then ID X Y"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    CScriptedInput input;
    EXPECT_TRUE(input.Parse(c.file, "in.txt"));
    EXPECT_EQ(input.GetError(), c.error);
  }
}

TEST(ScriptedInputTest, KeysAndClicksStillPressAndRelease) {
  CScriptedInput input;
  // A "\r\n" line ending is accepted, and the key name "BackSpace" maps to vk::kBack.
  ASSERT_FALSE(input.Parse("2 key BackSpace\r\n4 click 1 2\n", "in.txt")) << input.GetError();
  ASSERT_EQ(input.GetFrame(2).size(), 1u);
  EXPECT_EQ(input.GetFrame(2)[0].key, vk::kBack);
  // The key's release appears on the next frame, frame 3. The click puts two events on frame 4 and
  // its button release on frame 5.
  EXPECT_EQ(input.GetFrame(3)[0].type, EEventType::kKeyUp);
  EXPECT_EQ(input.GetFrame(4).size(), 2u);
  EXPECT_EQ(input.GetFrame(5)[0].type, EEventType::kMouseButtonUp);
}

}  // namespace
}  // namespace velmora
