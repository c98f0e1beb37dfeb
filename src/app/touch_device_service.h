#pragma once
// CTouchService: the engine's touch layer (CVelmoraTouch) behind the
// service the engine and Lua use, fed with the window's finger events.

#include <memory>

#include "input/velmora_touch.h"
#include "services/touch_service.h"

namespace velmora {

struct CEvent;

class CTouchService final : public ITouchService {
 public:
  // `hardware`: the platform has a touch device (the s.windowstouch flag).
  explicit CTouchService(bool hardware) : m_hardware(hardware) {}

  // The input object the gestures' keys go to.
  void Attach(CInputBase* input) { m_touch.Attach(input); }
  // Queues a finger event (client pixels) for the next frame; other events
  // are ignored.
  void Apply(const CEvent& event);

  int32_t GetTouchCount() override { return m_touch.GetTouchCount(); }
  std::vector<CTouchPoint> GetTouches() override;
  void SetMaxTouches(int32_t count) override { m_touch.SetMaxTouches(count); }
  void SetLongPressEnabled(bool enabled) override { m_touch.SetLongPressEnabled(enabled); }
  void SetFlickThreshold(int32_t pixels) override { m_touch.SetFlickThreshold(pixels); }
  void Update(uint32_t now) override { m_touch.Update(now); }
  void SetDisabled(bool disabled) override { m_touch.SetDisabled(disabled); }
  void SetHoldDetection(bool on) override { m_touch.SetLongPressEnabled(on); }
  bool HasTouchHardware() override { return m_hardware; }

 private:
  CVelmoraTouch m_touch;
  bool m_hardware;
};

}  // namespace velmora
