/*
 * Turns each platform event into one line of the input-script text, prefixed with its frame
 * number, and CInputRecorder appends those lines to a single text that starts with a comment
 * header. Events with no scripted form give an empty string and so leave no line. Pointer and
 * finger positions arrive in game coordinates and are written as whole pixels.
 */
#include "app/input_recorder.h"

#include <cmath>
#include <cstdlib>

#include "input/key_codes.h"

namespace velmora {
namespace {

std::string Point(TInputPoint<float> game) {
  // Whole game pixels, as the input files take them.
  const auto whole = [](float value) {
    // std::lround rounds halves away from zero, so 12.5 gives 13 and -0.5 gives -1.
    return std::to_string(static_cast<int64_t>(std::lround(static_cast<double>(value))));
  };
  return whole(game.x) + " " + whole(game.y);
}

}  // namespace

std::string FormatRecordedEvent(int64_t frame, const CEvent& event, TInputPoint<float> game) {
  const std::string at = std::to_string(frame) + " ";
  switch (event.type) {
    case EEventType::kKeyDown: {
      // Alt+Enter is the full-screen key.
      if (event.alt && event.key == vk::kReturn) return event.repeat ? "" : at + "fullscreen\n";
      const std::string name = VirtualKeyToKeyName(event.key);
      return name.empty() ? "" : at + "keydown " + name + "\n";
    }
    case EEventType::kKeyUp: {
      const std::string name = VirtualKeyToKeyName(event.key);
      return name.empty() ? "" : at + "keyup " + name + "\n";
    }
    case EEventType::kMouseMove:
      return at + "move " + Point(game) + "\n";
    // Buttons act where the pointer is: the moves before them carry the
    // position (a scripted press has none of its own).
    case EEventType::kMouseButtonDown:
      if (event.button == EMouseButton::kLeft) return at + "mousedown\n";
      if (event.button == EMouseButton::kRight) return at + "rclick\n";
      return "";
    case EEventType::kMouseButtonUp:
      // Only the left button's release is recorded; a right press is written as a complete
      // "rclick" and has no release line.
      return event.button == EMouseButton::kLeft ? at + "mouseup\n" : "";
    case EEventType::kMouseWheel: {
      std::string lines;
      // Every 120 units is one notch, with at least one: a delta of 360 writes three "wheel up"
      // lines, 50 writes one, and 0 writes none because the loop condition checks it.
      const int32_t notches = std::max(std::abs(event.wheelDelta) / 120, 1);
      for (int32_t i = 0; i < notches && event.wheelDelta != 0; ++i) {
        lines += at + (event.wheelDelta > 0 ? "wheel up\n" : "wheel down\n");
      }
      return lines;
    }
    case EEventType::kTextInput:
      // A line ends the text; typed text has no line feeds.
      if (event.text.empty() || event.text.find_first_of("\r\n") != std::string::npos) return "";
      return at + "text " + event.text + "\n";
    case EEventType::kTextEditing:
      if (event.text.find_first_of("\r\n") != std::string::npos) return "";
      // An empty composition still writes a bare "compose" line, whereas empty committed text
      // writes nothing.
      return event.text.empty() ? at + "compose\n" : at + "compose " + event.text + "\n";
    case EEventType::kTouchDown:
    case EEventType::kTouchMove:
    case EEventType::kTouchUp: {
      const char* phase = event.type == EEventType::kTouchDown  ? "down"
                          : event.type == EEventType::kTouchMove ? "move"
                                                                 : "up";
      return at + "touch " + phase + " " + std::to_string(event.finger) + " " + Point(game) + "\n";
    }
    case EEventType::kCloseRequested:
      return at + "close\n";
    case EEventType::kMaximised:
      return at + "maximise\n";
    case EEventType::kMinimised:
      return at + "minimise\n";
    default:
      return "";
  }
}

CInputRecorder::CInputRecorder() : m_text("# velmora input recording: FRAME EVENT [ARGS]\n") {}

void CInputRecorder::Record(int64_t frame, const CEvent& event, TInputPoint<float> game) {
  m_text += FormatRecordedEvent(frame, event, game);
}

}  // namespace velmora
