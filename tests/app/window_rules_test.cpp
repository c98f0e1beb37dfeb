#include "app/window_rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/events.h"

namespace velmora {
namespace {

CEvent Event(EEventType type, int32_t x = 0, int32_t y = 0) {
  CEvent event;
  event.type = type;
  event.x = x;
  event.y = y;
  return event;
}

TEST(ScreenSaverWatch, EndsAtTheFirstSignOfAUser) {
  struct CCase {
    const char* name;
    bool on;
    std::vector<CEvent> events;
    // The index of the event that ends it; -1 none.
    int ends_at;
  };
  const CCase cases[] = {
      {"key", true, {Event(EEventType::kKeyDown)}, 0},
      {"button", true, {Event(EEventType::kMouseButtonDown)}, 0},
      {"wheel", true, {Event(EEventType::kMouseWheel)}, 0},
      // The first position is only remembered; the same one again is no move.
      {"pointer moved", true,
       {Event(EEventType::kMouseMove, 5, 5), Event(EEventType::kMouseMove, 5, 5),
        Event(EEventType::kMouseMove, 6, 5)},
       2},
      {"window events do not count", true,
       {Event(EEventType::kFocusLost), Event(EEventType::kResized, 10, 10), Event(EEventType::kKeyUp)},
       -1},
      {"not a screen saver", false,
       {Event(EEventType::kKeyDown), Event(EEventType::kMouseMove, 1, 1), Event(EEventType::kMouseMove, 2, 2)},
       -1},
  };
  for (const CCase& c : cases) {
    CScreenSaverWatch watch(c.on);
    int ended = -1;
    for (size_t i = 0; i < c.events.size() && ended < 0; ++i) {
      if (watch.Ends(c.events[i])) ended = static_cast<int>(i);
    }
    EXPECT_EQ(ended, c.ends_at) << c.name;
  }
}

TEST(AspectKeeper, TheEdgeTheUserDragsLeads) {
  // A 16:9 window of 1280 x 720.
  CAspectKeeper keeper(1280.0f / 720.0f);
  using Size = std::pair<int32_t, int32_t>;
  struct CStep {
    const char* name;
    Size from, to, expected;
  };
  const CStep steps[] = {
      // Only the width changed: the height follows (1000 / 1.777 = 562.5).
      {"width dragged", {1280, 720}, {1000, 720}, {1000, 562}},
      // Only the height changed: it leads, the width follows.
      {"height dragged", {1000, 562}, {1000, 900}, {1600, 900}},
      // Height led last time and changed again (a corner): it still leads.
      {"corner after height", {1600, 900}, {1700, 1080}, {1920, 1080}},
      // Height led, but now it stayed: the width leads.
      {"width after height", {1920, 1080}, {1500, 1080}, {1500, 843}},
      {"already right", {1500, 843}, {1500, 843}, {1500, 843}},
  };
  for (const CStep& step : steps) {
    EXPECT_EQ(keeper.Correct(step.from, step.to), step.expected) << step.name;
  }
}

}  // namespace
}  // namespace velmora
