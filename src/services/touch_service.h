#pragma once
// ITouchService: the touch layer as the engine and Lua scripts see it: its
// per-frame update, the fingers in contact, the gesture settings and the
// long-press ("hold") detection that follows click waits. It knows nothing of
// roles or scripts.

#include <cstdint>
#include <vector>

namespace velmora {

class ITouchService {
 public:
  virtual ~ITouchService() = default;

  struct CTouchPoint {
    int32_t x = 0;
    int32_t y = 0;
  };
  virtual int32_t GetTouchCount() = 0;
  virtual std::vector<CTouchPoint> GetTouches() = 0;
  virtual void SetMaxTouches(int32_t count) = 0;
  virtual void SetLongPressEnabled(bool enabled) = 0;
  virtual void SetFlickThreshold(int32_t pixels) = 0;
  // Takes the fingers' events of the frame at `now` (the frame clock) and
  // injects gestures as keys (once a frame, before the input's update).
  virtual void Update(uint32_t now) = 0;
  // While set (a dialog is open) fingers are tracked but make no keys.
  virtual void SetDisabled(bool disabled) = 0;
  // Long-press detection: on while a click wait may start auto mode.
  virtual void SetHoldDetection(bool on) = 0;
  virtual bool HasTouchHardware() = 0;
};

}  // namespace velmora
