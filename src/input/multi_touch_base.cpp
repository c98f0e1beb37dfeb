/*
 * Tracks fingers by id and turns them into gesture hooks. TouchDown starts or widens a gesture,
 * TouchMove keeps a position history, and TouchUp decides a flick or a touch-up when the last
 * finger lifts. After a long press from Update, m_consumed silences every hook until all fingers
 * are up.
 */
#include "input/multi_touch_base.h"

#include <cstdlib>

namespace velmora {

void CMultiTouchBase::TouchDown(int64_t id, TInputPoint<int32_t> point, uint32_t time) {
  // The limit counts the gesture's fingers, not those in contact; a refused finger is never
  // stored, so its moves and lift are ignored.
  if (m_max_touches >= 0 && m_gesture_count >= m_max_touches) return;
  TTouch touch;
  touch.current = touch.start = {point, time};
  touch.startTime = time;
  m_touches[id] = touch;
  // While consumed, fingers are still stored, so the last lift can clear m_consumed.
  if (m_consumed) return;
  const auto count = static_cast<int32_t>(m_touches.size());
  if (count == 1) {
    m_gesture_count = 1;
    m_single_point = point;
    OnTouchDown(1);
  } else if (time - m_last_down_time < kMultiFingerTime) {
    // Fingers landing together make one gesture; a late one changes nothing.
    m_gesture_count = count;
    m_single_point = {-1, -1};
    OnTouchDown(count);
  }
  // Set on every stored down, late ones too, so the window runs from the previous finger, not the
  // first.
  m_last_down_time = time;
}

void CMultiTouchBase::TouchMove(int64_t id, TInputPoint<int32_t> point, uint32_t time) {
  const auto found = m_touches.find(id);
  if (found == m_touches.end()) return;
  TTouch& touch = found->second;
  touch.history.push_back(touch.current);
  // Dropping the oldest keeps history below 100 entries; it never holds the current sample.
  if (touch.history.size() >= kHistoryLimit) touch.history.pop_front();
  touch.current = {point, time};
  if (!m_consumed && m_touches.size() == 1) {
    m_single_point = point;
    OnTouchMove();
  }
}

void CMultiTouchBase::TouchUp(int64_t id, TInputPoint<int32_t> /*point*/, uint32_t time) {
  const auto found = m_touches.find(id);
  if (found == m_touches.end()) return;
  const TTouch& touch = found->second;
  bool flicked = false;
  // Example with threshold 40: oldest kept (100, 200), last move (160, 210): |dx| 60 beats |dy| 10
  // and 40, so direction 1, right.
  if (!m_consumed && m_flick_threshold >= 0 && m_gesture_count == 1 && !touch.history.empty() &&
      time - touch.startTime <= kFlickTime) {
    // From the oldest position kept to the last move; the lift's own point
    // is not used.
    const TInputPoint<int32_t> from = touch.history.front().point;
    if (from.x >= 0 && from.y >= 0) {
      const int64_t dx = int64_t{touch.current.point.x} - from.x;
      const int64_t dy = int64_t{touch.current.point.y} - from.y;
      if (std::llabs(dx) > std::llabs(dy) && std::llabs(dx) > m_flick_threshold) {
        OnFlick(dx > 0 ? 1 : 3, from);
        flicked = true;
      } else if (std::llabs(dy) > m_flick_threshold) {
        OnFlick(dy > 0 ? 2 : 0, from);
        flicked = true;
      }
    }
  }
  m_touches.erase(found);
  if (m_consumed) {
    if (m_touches.empty()) m_consumed = false;
  } else if (m_touches.empty()) {
    // A flick takes the place of the touch-up; the count resets for the next gesture.
    if (!flicked) OnTouchUp(m_gesture_count);
    m_gesture_count = 0;
  }
}

void CMultiTouchBase::CancelAll(uint32_t now) {
  while (!m_touches.empty()) TouchUp(m_touches.begin()->first, {-1, -1}, now);
}

void CMultiTouchBase::Update(uint32_t now) {
  if (m_consumed || !m_long_press || m_gesture_count != 1 || m_touches.empty()) return;
  const TTouch& touch = m_touches.begin()->second;
  // Unsigned subtraction keeps this right when the clock wraps.
  if (now - touch.startTime <= kLongPressTime) return;
  // Only the earlier positions count: the finger may be moving off now.
  for (const TSample& sample : touch.history) {
    if (std::llabs(int64_t{sample.point.x} - touch.start.point.x) > kLongPressSlop ||
        std::llabs(int64_t{sample.point.y} - touch.start.point.y) > kLongPressSlop) {
      return;
    }
  }
  OnLongPress();
  m_consumed = true;
  m_gesture_count = 0;
}

}  // namespace velmora
