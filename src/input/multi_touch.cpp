#include "input/multi_touch.h"

namespace velmora {

namespace {
// A finger held on a window that stops answering must not grow the queue
// without end.
constexpr size_t kQueueLimit = 4096;
}  // namespace

void CMultiTouch::Queue(EPhase phase, int64_t id, TInputPoint<int32_t> point) {
  if (m_queue.size() >= kQueueLimit) return;
  m_queue.push_back({phase, id, point});
}

void CMultiTouch::Update(uint32_t now) {
  std::vector<TQueued> queue;
  queue.swap(m_queue);
  for (const TQueued& event : queue) {
    switch (event.phase) {
      case EPhase::kDown:
        TouchDown(event.id, event.point, now);
        break;
      case EPhase::kMove:
        TouchMove(event.id, event.point, now);
        break;
      case EPhase::kUp:
        TouchUp(event.id, event.point, now);
        break;
    }
  }
  CMultiTouchBase::Update(now);
}

}  // namespace velmora
