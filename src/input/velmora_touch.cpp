#include "input/velmora_touch.h"

#include "input/input_base.h"

namespace velmora {

void CVelmoraTouch::OnTouchDown(int32_t count) {
  if (!Active()) return;
  // The gesture's key goes down; the keys of the others are dropped, so a
  // second finger turns a one-finger press into a two-finger one.
  const int32_t keys[] = {kKeyOneFinger, kKeyTwoFingers, kKeyThreeFingers};
  for (int32_t i = 0; i < 3; ++i) {
    if (count == i + 1) {
      m_input->InjectKey(keys[i], true);
    } else {
      m_input->ClearInjected(keys[i]);
    }
  }
  m_input->SetPointer(count == 1 ? GetSinglePoint() : TInputPoint<int32_t>{-1, -1});
}

void CVelmoraTouch::OnLongPress() {
  if (!Active()) return;
  m_input->ClearInjected(kKeyOneFinger);
  m_input->InjectClick(kKeyLongPress);
}

void CVelmoraTouch::OnTouchMove() {
  if (Active()) m_input->SetPointer(GetSinglePoint());
}

void CVelmoraTouch::OnTouchUp(int32_t count) {
  if (!Active()) return;
  if (count == 1) m_input->InjectKey(kKeyOneFinger, false);
  if (count == 2) m_input->InjectKey(kKeyTwoFingers, false);
  if (count == 3) m_input->InjectKey(kKeyThreeFingers, false);
}

void CVelmoraTouch::OnFlick(int32_t direction, TInputPoint<int32_t> /*start*/) {
  if (!Active()) return;
  if (direction >= 0 && direction <= 3) m_input->InjectClick(kKeyFlickUp + direction);
  m_input->ClearInjected(kKeyOneFinger);
  m_input->ClearInjected(kKeyTwoFingers);
}

}  // namespace velmora
