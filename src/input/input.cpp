#include "input/input.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "input/key_codes.h"

namespace velmora {

namespace {

constexpr int32_t kJoystickKeyCount = kKeyCount - kKeyJoystickButton0;
constexpr int32_t kAxisThreshold = 499;

// Whether a hat angle points in direction d (0 left, 1 up, 2 right, 3 down).
bool HatPoints(uint32_t v, int d) {
  if ((v & 0xFFFFu) == 0xFFFFu) return false;  // centred
  switch (d) {
    case 0:
      return v >= 22500 && v < 31500;
    case 1:
      return v >= 31500 || v <= 4499;
    case 2:
      return v >= 4500 && v < 13500;
    default:
      return v >= 13500 && v <= 22499;
  }
}

std::optional<int32_t> FloorToInt(float value) {
  const double floored = std::floor(static_cast<double>(value));
  if (!std::isfinite(floored) || floored < std::numeric_limits<int32_t>::min() ||
      floored > std::numeric_limits<int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<int32_t>(floored);
}

}  // namespace

CInput::CInput(std::shared_ptr<IInputDevice> device) : m_device(std::move(device)) {
  if (!m_device) m_device = std::make_shared<CNullInputDevice>();
}

void CInput::Update(int64_t now) {
  CInputBase::Update(now);
  const bool swapped = m_device->AreMouseButtonsSwapped();
  for (int32_t key = 0; key < kVirtualKeyCount; ++key) {
    if (key == kKeyWheelUp || key == kKeyWheelDown) continue;
    int32_t source = key;
    if (swapped && key == kKeyLeftButton) source = kKeyRightButton;
    if (swapped && key == kKeyRightButton) source = kKeyLeftButton;
    // Taken every frame, so that a press made while the key is injected is
    // not kept for later.
    const bool pressed = m_device->TakePress(source);
    if (IsInjected(key)) continue;
    // A press seen since the last frame is a new press even when the key is
    // up again (or was released and pressed again) by now; the release, if
    // any, shows in the next frame.
    if (pressed) {
      StepKey(key, false, now);
      StepKey(key, true, now);
    } else {
      StepKey(key, m_device->IsKeyDown(source), now);
    }
  }

  // A joystick that is absent or fails to read holds nothing down, so a key
  // held when it was unplugged is released rather than stuck.
  TJoystickState joystick;
  std::array<bool, 64> down{};
  if (m_device->PollJoystick(joystick)) down = JoystickKeys(joystick);
  for (int32_t i = 0; i < kJoystickKeyCount; ++i) {
    StepKey(kKeyJoystickButton0 + i, down[static_cast<size_t>(i)], now);
  }
}

std::array<bool, 64> CInput::JoystickKeys(const TJoystickState& state) {
  std::array<bool, 64> down{};
  for (size_t i = 0; i < 32; ++i) down[i] = (state.buttons[i] & 0x80) != 0;
  // Axis keys 288-303: (value, sign) in key order.
  const std::array<std::pair<int32_t, int>, 16> axes = {{
      {state.x, -1},
      {state.y, -1},
      {state.x, +1},
      {state.y, +1},
      {state.z, -1},
      {state.z, +1},
      {state.rx, -1},
      {state.ry, -1},
      {state.rx, +1},
      {state.ry, +1},
      {state.rz, -1},
      {state.rz, +1},
      {state.sliders[0], -1},
      {state.sliders[0], +1},
      {state.sliders[1], -1},
      {state.sliders[1], +1},
  }};
  for (size_t i = 0; i < axes.size(); ++i) {
    const auto [value, sign] = axes[i];
    down[32 + i] = sign < 0 ? value < -kAxisThreshold : value > kAxisThreshold;
  }
  for (size_t hat = 0; hat < 4; ++hat) {
    for (int d = 0; d < 4; ++d) {
      down[48 + hat * 4 + static_cast<size_t>(d)] = HatPoints(state.hats[hat], d);
    }
  }
  return down;
}

bool CInput::IsGameInForeground() { return m_device->IsForeground(); }

void CInput::SamplePointer() {
  if (IsPointerFixed()) return;
  SetPointerFixed(true);
  if (!m_device->IsForeground()) {
    StorePointer({-1, -1}, {-1.0f, -1.0f});
    return;
  }
  const TInputPoint<int32_t> client = m_device->GetClientPointer();
  StorePointer(client, ClientToLogical(client));
}

bool CInput::IsPointerInClient() {
  const TInputPoint<int32_t> p = GetClientPointer();
  const TInputPoint<int32_t> size = m_device->GetClientSize();
  return p.x >= 0 && p.y >= 0 && p.x <= size.x && p.y <= size.y;
}

TInputPoint<float> CInput::GetPointer() {
  SamplePointer();
  return CInputBase::GetPointer();
}

TInputPoint<int32_t> CInput::GetClientPointer() {
  SamplePointer();
  return CInputBase::GetClientPointer();
}

std::optional<TInputPoint<int32_t>> CInput::LogicalToClient(float left, float top) const {
  if (GetScale() == 0.0f) return std::nullopt;
  const auto x = FloorToInt(left / GetScale() + GetOffsetX());
  const auto y = FloorToInt(top / GetScale() + GetOffsetY());
  if (!x || !y) return std::nullopt;
  return TInputPoint<int32_t>{*x, *y};
}

bool CInput::MovePointerTo(float left, float top) {
  const auto client = LogicalToClient(left, top);
  if (!client) return true;
  m_device->MovePointer(*client);
  return false;
}

int32_t AbsolutePointerCoordinate(int32_t position, int32_t extent) {
  if (extent <= 0) return 0;
  const int64_t step = int64_t{16777216} / extent;
  const int64_t value = (step * position) >> 8;
  return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

}  // namespace velmora
