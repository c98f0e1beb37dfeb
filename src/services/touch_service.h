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
  // Reads the touch devices and injects gestures as keys (once a frame).
  virtual void Update() = 0;
  // Long-press detection: on while a click wait may start auto mode.
  virtual void SetHoldDetection(bool on) = 0;
  virtual bool HasTouchHardware() = 0;
};

}  // namespace velmora
