/*
 * Keeps the per-key state table, the injection queues and the pointer. Update applies at most one
 * queued injected state per virtual key and recomputes the pointer-fixed flag; a subclass then
 * steps the keys it reads from devices through StepKey. The five tests share Test, which gates on
 * index, foreground and pointer position and then matches the key's state against a bit mask. A
 * file-level pointer names the most recently constructed instance.
 */
#include "input/input_base.h"

#include "input/key_codes.h"

namespace velmora {

namespace {

// The process-wide current input (see GetCurrent).
CInputBase* g_current_input = nullptr;

// Bit n stands for state n, so each mask is a set of states: kDownStates is 2 | 4 | 8 = 14, which
// covers states 1, 2 and 3.
constexpr uint32_t StateBit(int32_t state) { return 1u << state; }

constexpr uint32_t kPushStates =
    StateBit(CInputBase::kStatePressed) | StateBit(CInputBase::kStateRepeat);
constexpr uint32_t kDownStates = StateBit(CInputBase::kStatePressed) |
                                 StateBit(CInputBase::kStateHeld) |
                                 StateBit(CInputBase::kStateRepeat);
constexpr uint32_t kDownEdgeStates = StateBit(CInputBase::kStatePressed);
constexpr uint32_t kUpEdgeStates = StateBit(CInputBase::kStateReleased);

bool IsWheelKey(int32_t key) { return key == kKeyWheelUp || key == kKeyWheelDown; }

}  // namespace

// Each construction replaces the current input. The destructor clears the pointer only while it
// still names this object, so destroying an older instance leaves a newer one current.
CInputBase::CInputBase() { g_current_input = this; }

CInputBase::~CInputBase() {
  if (g_current_input == this) g_current_input = nullptr;
}

CInputBase* CInputBase::GetCurrent() { return g_current_input; }

void CInputBase::Update(int64_t /*now*/) {
  for (int32_t key = 0; key < kVirtualKeyCount; ++key) {
    auto& queue = m_injected[static_cast<size_t>(key)];
    if (queue.empty()) continue;
    // One state per frame: a queued press of 1, 2 shows as pressed in one frame and held in the
    // next. While states remain queued, IsInjected stays true for the key.
    m_keys[static_cast<size_t>(key)].state = queue.front();
    queue.pop_front();
  }
  m_pointer_fixed = false;
  for (int32_t key = 0; key < kVirtualKeyCount; ++key) {
    // Any injected key other than a wheel key fixes the pointer, so a point given by SetPointer is
    // not replaced by sampling in this frame.
    if (!IsWheelKey(key) && IsInjected(key)) {
      m_pointer_fixed = true;
      break;
    }
  }
}

void CInputBase::Reset() {
  // The injection queues are kept, so states already queued still apply on the next Update.
  for (auto& key : m_keys) key = TKey{};
  m_injected_hold.fill(false);
}

bool CInputBase::isPush(int32_t key) { return Test(key, kPushStates); }
bool CInputBase::isDown(int32_t key) { return Test(key, kDownStates); }
bool CInputBase::isDownEdge(int32_t key) { return Test(key, kDownEdgeStates); }
bool CInputBase::isUpEdge(int32_t key) { return Test(key, kUpEdgeStates); }

bool CInputBase::isDecide(int32_t key) {
  // The range check comes first because m_injected has only 256 entries; joystick keys always
  // decide on the down edge.
  if (IsVirtualKey(key) && !m_injected[static_cast<size_t>(key)].empty()) return isUpEdge(key);
  return isDownEdge(key);
}

bool CInputBase::Test(int32_t key, uint32_t mask) {
  if (!IsKeyIndex(key)) return false;
  if (!IsGameInForeground()) return false;
  if ((key == kKeyLeftButton || key == kKeyRightButton) && !IsPointerInClient()) return false;
  TKey& entry = m_keys[static_cast<size_t>(key)];
  if ((mask & StateBit(entry.state)) == 0) return false;
  // A wheel step is seen by the first press test only; isUpEdge never
  // answers true for it, so it needs no exception here.
  if (IsWheelKey(key)) entry.state = kStateUp;
  return true;
}

bool CInputBase::IsPointerInRect(const TInputRect& rect) {
  const TInputPoint<float> p = GetPointer();
  // All four edges count as inside.
  return p.x >= rect.left && p.x <= rect.right && p.y >= rect.top && p.y <= rect.bottom;
}

bool CInputBase::IsPointerInClient() { return true; }

TInputPoint<float> CInputBase::GetPointer() { return m_pointer; }

TInputPoint<int32_t> CInputBase::GetClientPointer() { return m_client_pointer; }

void CInputBase::SetOffset(float x, float y) {
  m_offset_x = x;
  m_offset_y = y;
}

int32_t CInputBase::LastQueuedState(int32_t key) const {
  const auto& queue = m_injected[static_cast<size_t>(key)];
  // Gives the state the key will have once its queue has run; if the queue is empty, this is the
  // current state.
  return queue.empty() ? m_keys[static_cast<size_t>(key)].state : queue.back();
}

void CInputBase::InjectKey(int32_t key, bool down) {
  if (!IsVirtualKey(key)) return;
  // Judged by the state the key will have once its queue has run, so a press
  // and a release injected within one frame both take effect in order.
  const int32_t state = LastQueuedState(key);
  auto& queue = m_injected[static_cast<size_t>(key)];
  if (down) {
    // For example, from up with an empty queue, a press queues 1, 2. A second press sees 2 and
    // adds nothing. A release then sees 2 and queues 4, 0, so over four frames the key goes 1, 2,
    // 4, 0.
    if (state == kStatePressed || state == kStateHeld) return;
    queue.push_back(kStatePressed);
    queue.push_back(kStateHeld);
    m_injected_hold[static_cast<size_t>(key)] = true;
  } else {
    if (state == kStateReleased || state == kStateUp) return;
    queue.push_back(kStateReleased);
    queue.push_back(kStateUp);
    m_injected_hold[static_cast<size_t>(key)] = false;
  }
}

void CInputBase::InjectClick(int32_t key) {
  if (!IsVirtualKey(key)) return;
  // No duplicate check and no hold flag: two clicks in one frame queue 1, 4, 0, 1, 4, 0, which
  // play out over six frames.
  auto& queue = m_injected[static_cast<size_t>(key)];
  queue.push_back(kStatePressed);
  queue.push_back(kStateReleased);
  queue.push_back(kStateUp);
}

void CInputBase::ClearInjected(int32_t key) {
  if (!IsVirtualKey(key)) return;
  auto& queue = m_injected[static_cast<size_t>(key)];
  queue.clear();
  // The queued 0 makes the next Update put the key straight to up, with no released frame in
  // between.
  queue.push_back(kStateUp);
  m_injected_hold[static_cast<size_t>(key)] = false;
}

void CInputBase::SetPointer(TInputPoint<int32_t> client) {
  StorePointer(client, ClientToLogical(client));
}

void CInputBase::OnWheel(int32_t delta) {
  // Only the exact values count; a delta of 240 or 60 presses nothing.
  if (delta == 120) {
    m_keys[kKeyWheelUp].state = kStatePressed;
  } else if (delta == -120) {
    m_keys[kKeyWheelDown].state = kStatePressed;
  }
}

TInputPoint<float> CInputBase::ClientToLogical(TInputPoint<int32_t> client) const {
  // CInput::LogicalToClient inverts this as value / scale + offset. For example, with offset 10
  // and scale 0.5, client x 110 gives logical x 50.
  return {(static_cast<float>(client.x) - m_offset_x) * m_scale,
          (static_cast<float>(client.y) - m_offset_y) * m_scale};
}

int32_t CInputBase::GetKeyState(int32_t key) const {
  return IsKeyIndex(key) ? m_keys[static_cast<size_t>(key)].state : kStateUp;
}

bool CInputBase::IsInjected(int32_t key) const {
  // Both arrays have 256 entries, so callers pass only keys 0-255.
  return m_injected_hold[static_cast<size_t>(key)] || !m_injected[static_cast<size_t>(key)].empty();
}

void CInputBase::StepKey(int32_t key, bool down, int64_t now) {
  TKey& entry = m_keys[static_cast<size_t>(key)];
  if (down) {
    // A released key goes straight back to pressed, so a press in the frame after a release is
    // still a down edge.
    if (entry.state == kStateUp || entry.state == kStateReleased) {
      entry.state = kStatePressed;
      entry.press_time = now;
    } else {
      // The comparison is strict. With a repeat delay of 500 and a press at 1000, the key is held
      // at 1500 and in repeat at 1501, and it stays in repeat on every later frame while down.
      entry.state = entry.press_time + m_repeat_delay < now ? kStateRepeat : kStateHeld;
    }
  } else {
    const bool was_down =
        entry.state == kStatePressed || entry.state == kStateHeld || entry.state == kStateRepeat;
    // Released lasts one frame: the next up step finds state 4 and gives 0.
    entry.state = was_down ? kStateReleased : kStateUp;
  }
}

void CInputBase::StorePointer(TInputPoint<int32_t> client, TInputPoint<float> logical) {
  m_client_pointer = client;
  m_pointer = logical;
}

}  // namespace velmora
