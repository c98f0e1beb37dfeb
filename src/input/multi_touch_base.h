#pragma once
// CMultiTouchBase: the fingers in contact and the gestures they make: one-,
// two- and three-finger touches (extra fingers count when they land within
// 500 ms of the previous one), the long press (one finger held still for more
// than a second, tested once a frame by Update) and flicks (a one-finger
// swipe longer than the threshold within 500 ms). Points are client pixels,
// times milliseconds of the caller's clock (the engine's frame clock). The
// gesture hooks are empty here; a subclass turns them into something.

#include <cstdint>
#include <deque>
#include <map>

#include "input/input_device.h"

namespace velmora {

class CMultiTouchBase {
 public:
  struct TSample {
    TInputPoint<int32_t> point;
    uint32_t time = 0;
  };
  struct TTouch {
    TSample current;
    TSample start;
    uint32_t startTime = 0;
    std::deque<TSample> history;  // earlier positions, oldest first, < 100
  };
  using TouchMap = std::map<int64_t, TTouch>;

  static constexpr uint32_t kMultiFingerTime = 500;
  static constexpr uint32_t kFlickTime = 500;
  static constexpr uint32_t kLongPressTime = 1000;
  static constexpr int32_t kLongPressSlop = 10;
  static constexpr size_t kHistoryLimit = 100;

  virtual ~CMultiTouchBase() = default;

  // The long-press test, once a frame.
  virtual void Update(uint32_t now);
  TInputPoint<int32_t> GetSinglePoint() const { return m_single_point; }
  int32_t GetTouchCount() const { return static_cast<int32_t>(m_touches.size()); }
  const TouchMap& GetTouches() const { return m_touches; }
  // Touch-downs are ignored while that many fingers make the gesture;
  // negative: no limit.
  void SetMaxTouches(int32_t count) { m_max_touches = count; }
  void SetLongPressEnabled(bool enabled) { m_long_press = enabled; }
  bool IsLongPressEnabled() const { return m_long_press; }
  // Negative switches flicks off.
  void SetFlickThreshold(int32_t pixels) { m_flick_threshold = pixels; }

  void TouchDown(int64_t id, TInputPoint<int32_t> point, uint32_t time);
  void TouchMove(int64_t id, TInputPoint<int32_t> point, uint32_t time);
  void TouchUp(int64_t id, TInputPoint<int32_t> point, uint32_t time);
  // Lifts every finger (at (-1, -1)).
  void CancelAll(uint32_t now);

 protected:
  // Flick directions: 0 up, 1 right, 2 down, 3 left.
  virtual void OnTouchDown(int32_t /*count*/) {}
  virtual void OnLongPress() {}
  virtual void OnTouchMove() {}
  virtual void OnTouchUp(int32_t /*count*/) {}
  virtual void OnFlick(int32_t /*direction*/, TInputPoint<int32_t> /*start*/) {}

 private:
  TouchMap m_touches;
  TInputPoint<int32_t> m_single_point{0, 0};
  int32_t m_gesture_count = 0;
  uint32_t m_last_down_time = 0;
  bool m_consumed = false;
  int32_t m_max_touches = -1;
  bool m_long_press = false;
  int32_t m_flick_threshold = 40;
};

}  // namespace velmora
