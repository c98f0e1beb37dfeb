/*
 * Plays queued tweens in order. Advance moves the front tween into m_active for the duration of
 * its call, so Stop or Finish from that tween's own completion reaches it without deleting it. A
 * finished tween is destroyed before the next one is advanced with the same time.
 */
#include "animation/tween_queue.h"

#include <utility>

namespace velmora {

void CTweenQueue::Append(std::unique_ptr<ITween> tween) {
  if (tween) m_tweens.push_back(std::move(tween));
}

bool CTweenQueue::Advance(uint32_t now) {
  while (!m_finished && !m_tweens.empty()) {
    m_active = std::move(m_tweens.front());
    m_tweens.pop_front();
    const bool done = m_active->Advance(now);
    // A tween that is not done but whose queue was stopped or finished during its call is dropped
    // rather than put back.
    if (!done && !m_finished) {
      m_tweens.push_front(std::move(m_active));
      return false;
    }
    // Deleted outside the member, so that its destruction sees a consistent
    // queue.
    std::unique_ptr<ITween> old = std::move(m_active);
  }
  m_finished = true;
  return true;
}

void CTweenQueue::Stop() {
  if (m_finished) return;
  m_finished = true;
  if (m_active) m_active->Stop();
  while (!m_tweens.empty()) {
    std::unique_ptr<ITween> tween = std::move(m_tweens.front());
    m_tweens.pop_front();
    tween->Stop();
  }
}

void CTweenQueue::Finish() {
  if (m_finished) return;
  m_finished = true;
  if (m_active) m_active->Finish();
  while (!m_tweens.empty()) {
    std::unique_ptr<ITween> tween = std::move(m_tweens.front());
    m_tweens.pop_front();
    tween->Finish();
  }
}

}  // namespace velmora
