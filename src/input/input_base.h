#pragma once
// CInputBase: the table of 320 numbered keys, each with a small per-frame
// state machine, the five tests scripts and the engine ask of a key, the
// queues through which touch input injects key events, and the pointer in
// client pixels and in logical screen coordinates.
//
// Key index space (signed, 0-319):
//   0-255    virtual-key codes (1 left button, 2 right button, ...)
//   136, 137 wheel up and wheel down: pressed by OnWheel, consumed when tested
//   139, 140, 143, 151-154  touch gestures injected by the touch input
//   256-287  joystick buttons 0-31
//   288-303  joystick axes beyond +-499, 304-319 joystick hats (see CInput)
// Indexes outside 0-319 are never pressed; the injection operations accept
// 0-255 only and ignore anything else.
//
// States: 0 up, 1 pressed this frame, 2 held, 3 held longer than the repeat
// delay, 4 released this frame. The base class applies injected states and
// answers from the table; CInput reads the devices.

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>

#include "input/input_device.h"

namespace velmora {

inline constexpr int32_t kKeyCount = 320;
inline constexpr int32_t kVirtualKeyCount = 256;
inline constexpr int32_t kDefaultRepeatDelay = 500;

class CInputBase {
 public:
  enum EKeyState : int32_t {
    kStateUp = 0,
    kStatePressed = 1,
    kStateHeld = 2,
    kStateRepeat = 3,
    kStateReleased = 4,
  };

  CInputBase();
  virtual ~CInputBase();
  CInputBase(const CInputBase&) = delete;
  CInputBase& operator=(const CInputBase&) = delete;

  // The process-wide current input: the most recently constructed one, or
  // null once that one is destroyed. The key configuration tests its roles
  // against it.
  static CInputBase* GetCurrent();

  // One frame: every key 0-255 with a queued injected state takes the front
  // of its queue, and the pointer-fixed flag is recomputed (set while any key
  // is driven by injection, so a pointer given by SetPointer stays).
  virtual void Update(int64_t now);
  // All states, press times and injected-hold flags back to 0.
  virtual void Reset();

  // The five tests. False for keys outside 0-319, when the game window is not
  // in the foreground, and for the mouse buttons 1 and 2 while the pointer is
  // outside the client area. A true answer of isPush, isDown or isDownEdge on
  // a wheel key (136, 137) resets that key, so one wheel step is seen once.
  virtual bool isPush(int32_t key);      // state 1 or 3
  virtual bool isDown(int32_t key);      // state 1, 2 or 3
  virtual bool isDownEdge(int32_t key);  // state 1
  virtual bool isUpEdge(int32_t key);    // state 4
  // isUpEdge for a key with injected states still queued (a tap decides on
  // release), isDownEdge otherwise (a physical click decides on press).
  virtual bool isDecide(int32_t key);

  virtual bool IsPointerInRect(const TInputRect& rect);
  virtual bool IsPointerInClient();
  virtual TInputPoint<float> GetPointer();
  virtual TInputPoint<int32_t> GetClientPointer();

  int32_t GetRepeatDelay() const { return m_repeat_delay; }
  void SetRepeatDelay(int32_t ms) { m_repeat_delay = ms; }
  float GetScale() const { return m_scale; }
  void SetScale(float scale) { m_scale = scale; }
  float GetOffsetX() const { return m_offset_x; }
  float GetOffsetY() const { return m_offset_y; }
  void SetOffset(float x, float y);

  // Queues a press (states 1, 2; injected-hold on) unless the key already is,
  // or is queued to end, in state 1 or 2; queues a release (4, 0; injected-
  // hold off) unless it already is, or is queued to end, in state 4 or 0.
  void InjectKey(int32_t key, bool down);
  // Queues a complete tap: 1, 4, 0.
  void InjectClick(int32_t key);
  // Drops the queued states, queues 0 and turns injected-hold off.
  void ClearInjected(int32_t key);
  // Stores a client point and the logical point computed from it.
  void SetPointer(TInputPoint<int32_t> client);

  // A wheel step from the window: a delta of exactly +120 presses key 136,
  // exactly -120 key 137; any other delta is ignored.
  void OnWheel(int32_t delta);

  // ((x - offset x) * scale, (y - offset y) * scale).
  TInputPoint<float> ClientToLogical(TInputPoint<int32_t> client) const;

  // The raw state of a key (0 outside 0-319), for diagnostics and tests.
  int32_t GetKeyState(int32_t key) const;
  bool IsPointerFixed() const { return m_pointer_fixed; }

 protected:
  // Whether the tests may answer true at all; CInput asks the device.
  virtual bool IsGameInForeground() { return true; }

  static bool IsKeyIndex(int32_t key) { return key >= 0 && key < kKeyCount; }
  static bool IsVirtualKey(int32_t key) { return key >= 0 && key < kVirtualKeyCount; }
  // Whether injection drives the key this frame (hold flag or queued states).
  bool IsInjected(int32_t key) const;
  // The per-frame transition of a key read as down or up at `now`.
  void StepKey(int32_t key, bool down, int64_t now);
  void SetPointerFixed(bool fixed) { m_pointer_fixed = fixed; }
  void StorePointer(TInputPoint<int32_t> client, TInputPoint<float> logical);

 private:
  struct TKey {
    int32_t state = kStateUp;
    int64_t press_time = 0;
  };

  // The common gate of the five tests; then `mask` selects the states that
  // answer true (bit n for state n).
  bool Test(int32_t key, uint32_t mask);
  int32_t LastQueuedState(int32_t key) const;

  std::array<TKey, kKeyCount> m_keys{};
  std::array<std::deque<int32_t>, kVirtualKeyCount> m_injected;
  std::array<bool, kVirtualKeyCount> m_injected_hold{};
  int32_t m_repeat_delay = kDefaultRepeatDelay;
  float m_scale = 1.0f;
  float m_offset_x = 0.0f;
  float m_offset_y = 0.0f;
  TInputPoint<int32_t> m_client_pointer{-1, -1};
  TInputPoint<float> m_pointer{-1.0f, -1.0f};
  bool m_pointer_fixed = false;
};

}  // namespace velmora
