#pragma once
// CVelmoraInput: the engine's input object. It adds to CInput the per-frame
// overrides that Lua's overrideKey sets (an override answers the five tests
// of its key until the next input update), and the cursor: the `mouse` tag's
// pointer move, script hiding and auto-hide delay, with the window's and the
// frame update's parts of the auto-hide rule.
//
// Override value bits (0 = no override): 0x01 isPush, 0x02 isDown,
// 0x04 isDownEdge, 0x08 isUpEdge, 0x10 isDecide.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "input/input.h"

namespace velmora {

class CVelmoraInput final : public CInput {
 public:
  using CInput::CInput;

  // CInput::Update, then every override back to 0.
  void Update(int64_t now) override;

  bool isPush(int32_t key) override;
  bool isDown(int32_t key) override;
  bool isDownEdge(int32_t key) override;
  bool isUpEdge(int32_t key) override;
  bool isDecide(int32_t key) override;

  // Sets the override of a key 0-319; other keys are ignored.
  void OverrideKey(int32_t key, int32_t status);
  int32_t GetOverride(int32_t key) const;

  // The `mouse` tag, given its parameters as read (absent ones empty):
  // with both `left` and `top` the system pointer moves to that logical
  // position; `hide` "0" shows the cursor and clears the script-hide flag,
  // any other value hides it and sets the flag; `autohide` becomes the
  // auto-hide delay in ms, a non-zero delay counting from `now`, 0 showing
  // the cursor.
  void ApplyMouse(std::optional<int32_t> left, std::optional<int32_t> top,
                  std::optional<std::string_view> hide, std::optional<int32_t> autohide,
                  int64_t now);
  // The window saw the pointer move: with an auto-hide delay set, the cursor
  // shows again unless the script hid it, and the delay restarts from `now`.
  void OnPointerMoved(int64_t now);
  // The frame update: once the delay has passed since the last movement the
  // cursor hides and the movement time is cleared.
  void UpdateCursorAutoHide(int64_t now);

  bool IsCursorVisible() const { return m_cursor_visible; }
  bool IsCursorHiddenByScript() const { return m_script_hidden; }
  int32_t GetAutoHideDelay() const { return m_autohide_delay; }

 private:
  enum : int32_t {
    kOverridePush = 0x01,
    kOverrideDown = 0x02,
    kOverrideDownEdge = 0x04,
    kOverrideUpEdge = 0x08,
    kOverrideDecide = 0x10,
  };

  void SetCursorVisible(bool visible);

  std::array<int32_t, kKeyCount> m_overrides{};
  bool m_cursor_visible = true;
  bool m_script_hidden = false;
  int32_t m_autohide_delay = 0;
  std::optional<int64_t> m_last_move;
};

}  // namespace velmora
