/*
 * Layers per-frame key overrides over CInput's five key tests, and keeps the cursor's visibility
 * for the mouse tag and for auto-hide. Overrides set during a frame answer every test of their key
 * until the next Update clears them. Auto-hide runs on a last-move time: ApplyMouse and
 * OnPointerMoved set it, and UpdateCursorAutoHide consumes it.
 */
#include "input/velmora_input.h"

namespace velmora {

void CVelmoraInput::Update(int64_t now) {
  CInput::Update(now);
  // This is cleared after the base update, so overrides set during the frame hold until the next
  // one.
  m_overrides.fill(0);
}

int32_t CVelmoraInput::GetOverride(int32_t key) const {
  return IsKeyIndex(key) ? m_overrides[static_cast<size_t>(key)] : 0;
}

void CVelmoraInput::OverrideKey(int32_t key, int32_t status) {
  if (IsKeyIndex(key)) m_overrides[static_cast<size_t>(key)] = status;
}

bool CVelmoraInput::isPush(int32_t key) {
  const int32_t o = GetOverride(key);
  // A non-zero override replaces the base answer entirely: status 0x02 makes isPush false even for
  // a pushed key.
  return o != 0 ? (o & kOverridePush) != 0 : CInput::isPush(key);
}

bool CVelmoraInput::isDown(int32_t key) {
  const int32_t o = GetOverride(key);
  return o != 0 ? (o & kOverrideDown) != 0 : CInput::isDown(key);
}

bool CVelmoraInput::isDownEdge(int32_t key) {
  const int32_t o = GetOverride(key);
  return o != 0 ? (o & kOverrideDownEdge) != 0 : CInput::isDownEdge(key);
}

bool CVelmoraInput::isUpEdge(int32_t key) {
  const int32_t o = GetOverride(key);
  return o != 0 ? (o & kOverrideUpEdge) != 0 : CInput::isUpEdge(key);
}

bool CVelmoraInput::isDecide(int32_t key) {
  const int32_t o = GetOverride(key);
  return o != 0 ? (o & kOverrideDecide) != 0 : CInput::isDecide(key);
}

void CVelmoraInput::SetCursorVisible(bool visible) {
  m_cursor_visible = visible;
  GetDevice().ShowCursor(visible);
}

void CVelmoraInput::ApplyMouse(std::optional<int32_t> left, std::optional<int32_t> top,
                               std::optional<std::string_view> hide,
                               std::optional<int32_t> autohide, int64_t now) {
  if (left && top) MovePointerTo(static_cast<float>(*left), static_cast<float>(*top));
  if (hide) {
    m_script_hidden = *hide != "0";
    SetCursorVisible(!m_script_hidden);
  }
  if (autohide) {
    m_autohide_delay = *autohide;
    if (m_autohide_delay != 0) {
      m_last_move = now;
    } else {
      // Turning auto-hide off forgets the move time and shows the cursor without touching the
      // script-hide flag.
      m_last_move.reset();
      SetCursorVisible(true);
    }
  }
}

void CVelmoraInput::OnPointerMoved(int64_t now) {
  if (m_autohide_delay == 0) return;
  // A script hide outlasts movement; only a cursor that auto-hide hid comes back.
  if (!m_cursor_visible && !m_script_hidden) SetCursorVisible(true);
  m_last_move = now;
}

void CVelmoraInput::UpdateCursorAutoHide(int64_t now) {
  if (m_autohide_delay == 0 || !m_last_move) return;
  // For example, with a delay of 3000 and a last move at 1000, the cursor hides from now 4000 on.
  // Clearing the time stops further checks until the next move.
  if (now - *m_last_move < m_autohide_delay) return;
  SetCursorVisible(false);
  m_last_move.reset();
}

}  // namespace velmora
