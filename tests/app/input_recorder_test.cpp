// The lines --record writes: each event in the input format, and read back
// by the scripted input as the same event.
#include "app/input_recorder.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/scripted_input.h"

namespace velmora {
namespace {

CEvent Make(EEventType type) {
  CEvent event{};
  event.type = type;
  return event;
}

// The fields a line carries (positions come from the moves before it, the
// wheel one notch a line).
auto WhatIsRecorded(const CEvent& event) {
  return std::tie(event.type, event.key, event.alt, event.button, event.text, event.finger);
}

TEST(InputRecorderTest, EventsBecomeLinesThatReadBackAsThemselves) {
  struct Case {
    const char* what;
    CEvent event;
    TInputPoint<float> game;
    const char* line;
  };
  CEvent key = Make(EEventType::kKeyDown);
  key.key = vk::kA;
  CEvent key_up = Make(EEventType::kKeyUp);
  key_up.key = vk::kReturn;
  CEvent full = Make(EEventType::kKeyDown);
  full.key = vk::kReturn;
  full.alt = true;
  CEvent down = Make(EEventType::kMouseButtonDown);
  CEvent right = Make(EEventType::kMouseButtonDown);
  right.button = EMouseButton::kRight;
  CEvent wheel = Make(EEventType::kMouseWheel);
  wheel.wheelDelta = -240;
  CEvent text = Make(EEventType::kTextInput);
  text.text = " 名前 a";
  CEvent compose = Make(EEventType::kTextEditing);
  compose.text = "なまえ";
  CEvent finger = Make(EEventType::kTouchMove);
  finger.finger = 3;
  const std::vector<Case> cases = {
      {"key down", key, {}, "7 keydown a\n"},
      {"key up", key_up, {}, "7 keyup Return\n"},
      {"Alt+Enter", full, {}, "7 fullscreen\n"},
      {"move, rounded to game pixels", Make(EEventType::kMouseMove), {10.4f, 20.6f},
       "7 move 10 21\n"},
      // Buttons act where the moves before them left the pointer.
      {"left press", down, {5, 6}, "7 mousedown\n"},
      {"right press", right, {5, 6}, "7 rclick\n"},
      {"left release", Make(EEventType::kMouseButtonUp), {5, 6}, "7 mouseup\n"},
      {"two wheel notches", wheel, {}, "7 wheel down\n7 wheel down\n"},
      {"text with spaces", text, {}, "7 text  名前 a\n"},
      {"composition", compose, {}, "7 compose なまえ\n"},
      {"composition ended", Make(EEventType::kTextEditing), {}, "7 compose\n"},
      {"finger", finger, {100, 50}, "7 touch move 3 100 50\n"},
      {"close", Make(EEventType::kCloseRequested), {}, "7 close\n"},
      {"minimise", Make(EEventType::kMinimised), {}, "7 minimise\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string line = FormatRecordedEvent(7, c.event, c.game);
    EXPECT_EQ(line, c.line);
    CScriptedInput input;
    ASSERT_FALSE(input.Parse(line, "recorded")) << input.GetError();
    const std::vector<CEvent> events = input.GetFrame(7);
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(WhatIsRecorded(events.back()), WhatIsRecorded(c.event));
  }
}

// What the format has no word for is left out rather than written wrongly.
TEST(InputRecorderTest, EventsWithoutAWordAreLeftOut) {
  CEvent middle = Make(EEventType::kMouseButtonDown);
  middle.button = EMouseButton::kMiddle;
  CEvent right_up = Make(EEventType::kMouseButtonUp);
  right_up.button = EMouseButton::kRight;
  CEvent unnamed = Make(EEventType::kKeyDown);
  unnamed.key = 0xFF;
  CEvent two_lines = Make(EEventType::kTextInput);
  two_lines.text = "a\nb";
  for (const CEvent& event : {middle, right_up, unnamed, two_lines, Make(EEventType::kFocusLost),
                              Make(EEventType::kExposed)}) {
    EXPECT_EQ(FormatRecordedEvent(1, event, {}), "");
  }
}

}  // namespace
}  // namespace velmora
