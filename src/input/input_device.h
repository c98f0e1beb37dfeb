#pragma once
// IInputDevice: what the input layer asks of the operating system, and
// nothing more. A backend (SDL window, headless runner) answers for one game
// window: whether a virtual-key code is down right now, where the pointer is
// in the window's client pixels, how large the client area is, whether the
// window is in the foreground, whether the mouse buttons are swapped, one
// poll of the first joystick, and the two pointer actions (move it, show or
// hide the cursor). It knows nothing of frames, key states, roles or logical
// screen coordinates: CInput builds those on top.
//
// Virtual-key codes are those of the key index space 0-255 (Windows codes:
// 1 left button, 2 right button, 4 middle button, 13 Enter, 16/17/18 the
// generic Shift/Ctrl/Alt, 0xA0-0xA5 their left and right forms, ...). Code 0
// is never down. The mouse buttons are reported as the physical buttons; the
// input layer applies the swap flag itself.
//
// Also here: CNullInputDevice (no window: nothing down, never in the
// foreground, no joystick) and CFakeInputDevice, a scriptable device for
// tests that records the pointer moves and cursor changes asked of it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora {

// A point or a rectangle of the input layer: client pixels are int, logical
// screen coordinates float. Rectangles include their edges.
template <class T>
struct TInputPoint {
  T x{};
  T y{};
  bool operator==(const TInputPoint&) const = default;
};
struct TInputRect {
  float left = 0;
  float top = 0;
  float right = 0;
  float bottom = 0;
};

// One poll of a joystick: the standard joystick record. Axes and sliders are
// -1000..1000; a hat is an angle in hundredths of a degree clockwise from up,
// or a value whose low 16 bits are 0xFFFF when centred; a button is down when
// its byte has bit 0x80 set.
struct TJoystickState {
  int32_t x = 0;
  int32_t y = 0;
  int32_t z = 0;
  int32_t rx = 0;
  int32_t ry = 0;
  int32_t rz = 0;
  std::array<int32_t, 2> sliders{};
  std::array<uint32_t, 4> hats{0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  std::array<uint8_t, 32> buttons{};
};

class IInputDevice {
 public:
  virtual ~IInputDevice() = default;
  // Whether virtual-key code `code` (0-255) is down at this moment.
  virtual bool IsKeyDown(int32_t code) const = 0;
  // Whether the key went down since the last TakePress of that code, even
  // when it is up again by now (a press and its release delivered between
  // two frames); clears the mark. The input layer asks once per key and
  // frame. A device that only knows the present state answers false.
  virtual bool TakePress(int32_t /*code*/) { return false; }
  // The pointer in client pixels of the game window (may lie outside it).
  virtual TInputPoint<int32_t> GetClientPointer() const = 0;
  // Width and height of the client area in pixels.
  virtual TInputPoint<int32_t> GetClientSize() const = 0;
  // Whether the game window is the foreground (focused) window.
  virtual bool IsForeground() const = 0;
  // Whether the system setting exchanges the left and right mouse buttons.
  virtual bool AreMouseButtonsSwapped() const = 0;
  // Reads the first joystick into `state`; false when there is none or the
  // read failed (the device re-acquires a lost joystick by itself).
  virtual bool PollJoystick(TJoystickState& state) = 0;
  // Moves the system pointer to a point in client pixels.
  virtual void MovePointer(TInputPoint<int32_t> client) = 0;
  // Shows or hides the cursor over the game window.
  virtual void ShowCursor(bool visible) = 0;
};

class CNullInputDevice final : public IInputDevice {
 public:
  bool IsKeyDown(int32_t) const override { return false; }
  TInputPoint<int32_t> GetClientPointer() const override { return {-1, -1}; }
  TInputPoint<int32_t> GetClientSize() const override { return {0, 0}; }
  bool IsForeground() const override { return false; }
  bool AreMouseButtonsSwapped() const override { return false; }
  bool PollJoystick(TJoystickState&) override { return false; }
  void MovePointer(TInputPoint<int32_t>) override {}
  void ShowCursor(bool) override {}
};

// A device whose every answer is a public field. It starts in the foreground
// with an 800x600 client area, the pointer at (0, 0), nothing pressed and no
// joystick. `taps` marks keys pressed since the last frame (TakePress clears
// the mark); a tap is a mark with the key up. MovePointer moves `pointer` and records the point; ShowCursor
// records each call.
class CFakeInputDevice final : public IInputDevice {
 public:
  std::array<bool, 256> keys{};
  std::array<bool, 256> taps{};
  TInputPoint<int32_t> pointer{0, 0};
  TInputPoint<int32_t> client_size{800, 600};
  bool foreground = true;
  bool swapped = false;
  bool has_joystick = false;
  TJoystickState joystick;
  std::vector<TInputPoint<int32_t>> moves;
  std::vector<bool> cursor_calls;
  bool cursor_visible = true;

  bool IsKeyDown(int32_t code) const override;
  bool TakePress(int32_t code) override;
  TInputPoint<int32_t> GetClientPointer() const override { return pointer; }
  TInputPoint<int32_t> GetClientSize() const override { return client_size; }
  bool IsForeground() const override { return foreground; }
  bool AreMouseButtonsSwapped() const override { return swapped; }
  bool PollJoystick(TJoystickState& state) override;
  void MovePointer(TInputPoint<int32_t> client) override;
  void ShowCursor(bool visible) override;
};

}  // namespace velmora
