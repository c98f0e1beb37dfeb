#pragma once
// CVelmoraTouch: the gestures of CMultiTouch as keys of the input object, so
// scripts and the key configuration need nothing touch-specific: one finger
// is the left button (key 1) and moves the pointer; two- and three-finger
// touches hold keys 139 and 140; a long press taps 143; flicks up, right,
// down and left tap 151-154. While disabled (a dialog is open) the fingers
// are still tracked but make no keys.

#include "input/multi_touch.h"

namespace velmora {

class CInputBase;

class CVelmoraTouch final : public CMultiTouch {
 public:
  static constexpr int32_t kKeyOneFinger = 1;
  static constexpr int32_t kKeyTwoFingers = 139;
  static constexpr int32_t kKeyThreeFingers = 140;
  static constexpr int32_t kKeyLongPress = 143;
  static constexpr int32_t kKeyFlickUp = 151;

  // The input object the keys go to; none until attached.
  void Attach(CInputBase* input) { m_input = input; }
  void SetDisabled(bool disabled) { m_disabled = disabled; }
  bool IsDisabled() const { return m_disabled; }

 protected:
  void OnTouchDown(int32_t count) override;
  void OnLongPress() override;
  void OnTouchMove() override;
  void OnTouchUp(int32_t count) override;
  void OnFlick(int32_t direction, TInputPoint<int32_t> start) override;

 private:
  bool Active() const { return m_input != nullptr && !m_disabled; }

  CInputBase* m_input = nullptr;
  bool m_disabled = false;
};

}  // namespace velmora
