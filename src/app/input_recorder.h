#pragma once
// CInputRecorder: what --record writes: every input event of a session with
// the frame it arrived in, as lines of the headless runner's input format
// (CScriptedInput), so that --headless --input replays the session to the
// same frames. Pointer and finger positions are game coordinates; buttons
// act where the last move left the pointer. Events the
// format has no word for (the middle button, a right button's release, keys
// without a name) are left out; a right press is a right click.

#include <cstdint>
#include <optional>
#include <string>

#include "input/input_device.h"
#include "platform/events.h"

namespace velmora {

// The lines of one event (none, one, or one per wheel notch), each ending
// in a line feed; `game` is the event's position on the game screen.
std::string FormatRecordedEvent(int64_t frame, const CEvent& event, TInputPoint<float> game);

class CInputRecorder {
 public:
  CInputRecorder();

  void Record(int64_t frame, const CEvent& event, TInputPoint<float> game);
  // Everything recorded, with a first comment line.
  const std::string& GetText() const { return m_text; }

 private:
  std::string m_text;
};

}  // namespace velmora
