#pragma once
// What the engine asks of the operating system, gathered in one object: the
// clock, message boxes, events and the one game window. A backend (SDL2 or
// headless) implements it; portable code holds only this interface and never
// sees the backend's own headers.

#include <memory>

#include "platform/audio_device.h"

#include "input/input_device.h"
#include "platform/clock.h"
#include "platform/events.h"
#include "platform/message_box.h"
#include "platform/window.h"

namespace velmora {

// The first joystick or game pad, read once a frame by the input layer.
class IJoystick {
 public:
  virtual ~IJoystick() = default;
  // Reads its state; false when none is attached.
  virtual bool Poll(TJoystickState& state) = 0;
};

class IPlatform {
 public:
  virtual ~IPlatform() = default;

  virtual IClock& GetClock() = 0;
  virtual IMessageBox& GetMessageBox() = 0;
  virtual IEventSource& GetEvents() = 0;
  // A new, closed window. The engine opens one game window.
  virtual std::unique_ptr<IWindow> CreateWindow() = 0;
  // False when headless or when no display could be opened: windows then
  // fail to open and message boxes go to standard error.
  virtual bool HasDisplay() const = 0;
  // The joystick, or null when the backend has none (headless).
  virtual IJoystick* GetJoystick() { return nullptr; }
  // Whether a touch screen or pad reports fingers.
  virtual bool HasTouchDevice() const { return false; }
  // The sound card's output, or null when there is none (headless).
  virtual std::shared_ptr<IAudioDevice> CreateAudioDevice() { return nullptr; }
};

}  // namespace velmora
