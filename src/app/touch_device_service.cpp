/*
 * Turns the window's finger events into queued phases on CVelmoraTouch and reads its live touches
 * back as plain points for the touch service.
 */
#include "app/touch_device_service.h"

#include "platform/events.h"

namespace velmora {

void CTouchService::Apply(const CEvent& event) {
  // Coordinates are passed on unchanged, in client pixels.
  const TInputPoint<int32_t> point{event.x, event.y};
  switch (event.type) {
    case EEventType::kTouchDown:
      m_touch.Queue(CMultiTouch::EPhase::kDown, event.finger, point);
      break;
    case EEventType::kTouchMove:
      m_touch.Queue(CMultiTouch::EPhase::kMove, event.finger, point);
      break;
    case EEventType::kTouchUp:
      m_touch.Queue(CMultiTouch::EPhase::kUp, event.finger, point);
      break;
    default:
      break;
  }
}

std::vector<ITouchService::CTouchPoint> CTouchService::GetTouches() {
  std::vector<CTouchPoint> points;
  for (const auto& [id, touch] : m_touch.GetTouches()) {
    // Only the current point of each touch is reported; finger ids are dropped, and the order is
    // the order of the touch map.
    points.push_back({touch.current.point.x, touch.current.point.y});
  }
  return points;
}

}  // namespace velmora
