/*
 * CScreenSaverWatch remembers the first pointer position it sees and reports when input should end
 * the screen saver. CAspectKeeper remembers which edge led its last correction and sizes the other
 * edge from it.
 */
#include "app/window_rules.h"

#include "platform/events.h"

namespace velmora {

bool CScreenSaverWatch::Ends(const CEvent& event) {
  if (!m_on) return false;
  switch (event.type) {
    case EEventType::kKeyDown:
    case EEventType::kMouseButtonDown:
    case EEventType::kMouseWheel:
      return true;
    case EEventType::kMouseMove:
      // The first move only records where the pointer is; later moves end the saver only when they
      // report a different point.
      if (!m_first) {
        m_first.emplace(event.x, event.y);
        return false;
      }
      return m_first->first != event.x || m_first->second != event.y;
    default:
      return false;
  }
}

std::pair<int32_t, int32_t> CAspectKeeper::Correct(std::pair<int32_t, int32_t> old_size,
                                                   std::pair<int32_t, int32_t> new_size) {
  // No change (also the resize the correction itself causes): nothing to do.
  if (!(m_aspect > 0) || new_size.first <= 0 || new_size.second <= 0 || new_size == old_size) return new_size;
  // Example: aspect 800/600 and a drag from 800x600 to 800x700. The width did not change, so the
  // height leads and the result is 933x700 (700 * 1.333 truncated).
  m_heightDriven = m_heightDriven ? new_size.second != old_size.second : new_size.first == old_size.first;
  if (m_heightDriven) {
    return {static_cast<int32_t>(static_cast<float>(new_size.second) * m_aspect), new_size.second};
  }
  return {new_size.first, static_cast<int32_t>(static_cast<float>(new_size.first) / m_aspect)};
}

}  // namespace velmora
