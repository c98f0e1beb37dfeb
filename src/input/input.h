#pragma once
// CInput: the key table of CInputBase fed from a device each frame: the
// keyboard and mouse buttons (keys 0-255), a joystick (keys 256-319), and the
// pointer sampled once per frame and converted to logical coordinates.
//
// Joystick keys: 256 + n is button n; 288-303 are the axes beyond +-499 in
// the order X-, Y-, X+, Y+, Z-, Z+, Rx-, Ry-, Rx+, Ry+, Rz-, Rz+, slider 0 -,
// slider 0 +, slider 1 -, slider 1 +; 304 + 4h + d is hat h in direction d:
// 0 left (22500 <= v < 31500), 1 up (v >= 31500 or v <= 4499), 2 right
// (4500 <= v < 13500), 3 down (13500 <= v <= 22499); a centred hat (low 16
// bits 0xFFFF) presses none.

#include <array>
#include <memory>
#include <optional>

#include "input/input_base.h"
#include "input/input_device.h"

namespace velmora {

class CInput : public CInputBase {
 public:
  // A null device is replaced by CNullInputDevice.
  explicit CInput(std::shared_ptr<IInputDevice> device);

  // Injected states first (CInputBase), then every key 0-255 not driven by
  // injection, except the wheel keys, is read from the device (keys 1 and 2
  // from the other button when the buttons are swapped), then the joystick.
  // A key the device saw pressed since the last frame is pressed in this one
  // even when it was released again in between (a tap).
  void Update(int64_t now) override;

  // Client pointer within 0..width and 0..height, edges included.
  bool IsPointerInClient() override;
  // Both sample the pointer when this frame has not fixed it yet: in the
  // foreground the device's client pointer and its logical conversion,
  // otherwise (-1, -1) for both.
  TInputPoint<float> GetPointer() override;
  TInputPoint<int32_t> GetClientPointer() override;

  // The client point of a logical position: (floor(left / scale + offset x),
  // floor(top / scale + offset y)); nothing when the scale is 0 or the result
  // does not fit an int.
  std::optional<TInputPoint<int32_t>> LogicalToClient(float left, float top) const;
  // Moves the system pointer to a logical position; true on failure (no
  // client point, see LogicalToClient).
  bool MovePointerTo(float left, float top);

  IInputDevice& GetDevice() const { return *m_device; }

  // Keys 256-319 held down by one joystick record (index 0 is key 256).
  static std::array<bool, 64> JoystickKeys(const TJoystickState& state);

 protected:
  bool IsGameInForeground() override;

 private:
  void SamplePointer();

  std::shared_ptr<IInputDevice> m_device;
};

// One coordinate of an absolute pointer move for a system that takes the
// position normalised to 0..65535 over the screen: (2^24 / extent * position)
// >> 8 in integer arithmetic. 0 when the extent is not positive.
int32_t AbsolutePointerCoordinate(int32_t position, int32_t extent);

}  // namespace velmora
