#include "app/fps.h"

#include <cmath>

#include "platform/clock.h"

namespace velmora {

CFps::CFps(uint32_t fps) : m_fps(fps == 0 ? 60 : fps), m_period(1000.0f / m_fps) {}

void CFps::Wait(IClock& clock) {
  m_now = clock.GetMilliseconds();
  m_skip_render = false;
  if (m_no_wait) {
    m_last = 0;
    return;
  }
  if (m_last == 0) {
    m_last = m_now;
    return;
  }
  const uint32_t elapsed = m_now - m_last;
  if (elapsed >= 1000) {
    // A stall of a second or more: start the schedule again.
    m_carry = 0.0f;
    m_no_wait = false;
    m_last = m_now;
    m_period = 1000.0f / m_fps;
    return;
  }
  const float budget = m_period + m_carry;
  const float remaining = budget - static_cast<float>(elapsed);
  if (remaining < 0.0f) {
    // Behind: update without drawing; the reference stays, so the frames
    // behind are caught up one update at a time.
    m_carry = budget;
    m_skip_render = true;
    return;
  }
  if (remaining < 1.0f) {
    m_last = m_now;
    m_carry = remaining;
    return;
  }
  clock.Sleep(static_cast<uint32_t>(std::floor(remaining)));
  const uint32_t after = clock.GetMilliseconds();
  m_carry = remaining - static_cast<float>(after - m_now);
  m_last = after;
  m_now = after;
}

}  // namespace velmora
