#pragma once
// Events from the operating system to the engine: window buttons and state,
// keys, mouse, text input, input-method composition and touch. It knows the event kinds and their values, not
// what the engine does with them. Keys are Windows virtual-key codes, the
// index space the key configuration uses; backends translate their own codes.

#include <cstdint>
#include <string>

namespace velmora {

enum class EEventType {
  kQuit,            // the program is asked to end (a signal, the session ends)
  kCloseRequested,  // the close button or its keyboard shortcut
  kKeyDown,
  kKeyUp,
  kMouseMove,
  kMouseButtonDown,
  kMouseButtonUp,
  kMouseWheel,
  kTextInput,    // typed text (UTF-8 in `text`)
  kTextEditing,  // input-method composition in `text`; empty: it ended
  kTouchDown,    // finger `finger` at x, y (client pixels)
  kTouchMove,
  kTouchUp,
  kResized,  // the client area changed size
  kMinimised,
  kMaximised,
  kRestored,
  kFocusGained,
  kFocusLost,
  kExposed,  // the window must be drawn again
};

enum class EMouseButton { kLeft, kRight, kMiddle };

struct CEvent {
  EEventType type = EEventType::kQuit;
  uint32_t timestamp = 0;  // milliseconds, from the platform clock
  int32_t key = 0;         // virtual-key code (key events)
  bool alt = false;        // the Alt key is held (key events)
  bool repeat = false;     // automatic key repeat (key events)
  EMouseButton button = EMouseButton::kLeft;
  int32_t x = 0;  // client position (mouse, touch), client size (kResized)
  int32_t y = 0;
  int32_t wheelDelta = 0;  // 120 per notch, positive away from the user
  int64_t finger = 0;      // the finger's identifier (touch events)
  std::string text;        // UTF-8 (kTextInput, kTextEditing)
};

class IEventSource {
 public:
  virtual ~IEventSource() = default;

  // Takes the next waiting event; false when none is waiting. Never blocks.
  virtual bool PollEvent(CEvent& event) = 0;
};

// Virtual-key codes the backends produce.
namespace vk {
inline constexpr int32_t kBack = 0x08;
inline constexpr int32_t kTab = 0x09;
inline constexpr int32_t kReturn = 0x0D;
inline constexpr int32_t kShift = 0x10;
inline constexpr int32_t kControl = 0x11;
inline constexpr int32_t kMenu = 0x12;  // Alt
inline constexpr int32_t kPause = 0x13;
inline constexpr int32_t kEscape = 0x1B;
inline constexpr int32_t kSpace = 0x20;
inline constexpr int32_t kPrior = 0x21;
inline constexpr int32_t kNext = 0x22;
inline constexpr int32_t kEnd = 0x23;
inline constexpr int32_t kHome = 0x24;
inline constexpr int32_t kLeft = 0x25;
inline constexpr int32_t kUp = 0x26;
inline constexpr int32_t kRight = 0x27;
inline constexpr int32_t kDown = 0x28;
inline constexpr int32_t kInsert = 0x2D;
inline constexpr int32_t kDelete = 0x2E;
inline constexpr int32_t k0 = 0x30;   // '0'..'9' are 0x30..0x39
inline constexpr int32_t kA = 0x41;   // 'A'..'Z' are 0x41..0x5A
inline constexpr int32_t kF1 = 0x70;  // F1..F24 are 0x70..0x87
}  // namespace vk

}  // namespace velmora
