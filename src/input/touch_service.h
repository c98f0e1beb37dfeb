#pragma once
// ITouchService: the touch layer as Lua scripts see it: the fingers in
// contact and the gesture settings. It knows nothing of roles or scripts.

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
};

}  // namespace velmora
