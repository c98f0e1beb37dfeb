/*
 * Plays a map of frames keyed by start time on a millisecond clock. Advance moves m_current_key to
 * the latest frame whose start has passed, and at an end marker it restarts the cycle while loops
 * remain. GetDirty, OnUpdate and OnRender each call Advance, so checking for a redraw or drawing
 * moves the timeline. Size and edges come from the current frame. m_start_time anchors the cycle,
 * and SetProgress rebuilds it from a saved elapsed time.
 */
#include "layers/animation_layer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace velmora {

CAnimationLayer::CAnimationLayer(Clock clock) : m_clock(std::move(clock)) {}

std::shared_ptr<IDisplayObject> CAnimationLayer::Clone(bool copy_state) const {
  // With state, the clone copies the map's frame pointers; the frames themselves are not cloned.
  auto clone = std::make_shared<CAnimationLayer>(m_clock);
  if (copy_state) {
    clone->CopyDisplayState(*this);
    clone->m_frames = m_frames;
    clone->m_start_time = m_start_time;
    clone->m_started = m_started;
    clone->m_current_key = m_current_key;
    clone->m_loops = m_loops;
  }
  return clone;
}

DisplayObjectPtr CAnimationLayer::GetCurrentFrame() const {
  auto it = m_frames.find(m_current_key);
  return it == m_frames.end() ? nullptr : it->second;
}

float CAnimationLayer::GetWidth() const {
  DisplayObjectPtr frame = GetCurrentFrame();
  return frame ? frame->GetWidth() : 0;
}

float CAnimationLayer::GetHeight() const {
  DisplayObjectPtr frame = GetCurrentFrame();
  return frame ? frame->GetHeight() : 0;
}

float CAnimationLayer::GetRight() const {
  DisplayObjectPtr frame = GetCurrentFrame();
  return frame ? frame->GetRight() : GetLeft();
}

float CAnimationLayer::GetBottom() const {
  DisplayObjectPtr frame = GetCurrentFrame();
  return frame ? frame->GetBottom() : GetTop();
}

uint32_t CAnimationLayer::GetDirty() {
  // A hidden animation does not move on: it catches up when it is shown.
  if (!GetVisible()) return CDisplayObject::GetDirty();
  // While a pixel redraw is pending, advancing is left to OnUpdate and OnRender, which call
  // Advance anyway.
  if (!(GetRawDirty() & kDirtyPixels)) Advance();
  return CDisplayObject::GetDirty();
}

void CAnimationLayer::CommitDirty() {
  CDisplayObject::CommitDirty();
  // Only the current frame is committed; other frames keep their pending changes.
  if (DisplayObjectPtr frame = GetCurrentFrame()) frame->CommitDirty();
}

void CAnimationLayer::ResetFrames(DisplayObjectPtr frame) {
  m_frames.clear();
  m_frames[0] = std::move(frame);
  AddDirty(kDirtyPixels);
  m_start_time = 0;
  m_started = false;
  m_current_key = 0;
  m_loops = -1;
}

void CAnimationLayer::SetFrame(int32_t time, DisplayObjectPtr frame) {
  m_frames[time] = std::move(frame);
}

bool CAnimationLayer::HasNextFrame() const {
  auto it = m_frames.upper_bound(m_current_key);
  // An end marker next counts as no next frame, even if frames follow it.
  return it != m_frames.end() && it->second != nullptr;
}

int32_t CAnimationLayer::GetElapsed(uint32_t now) const {
  if (!m_started) return -1;
  // Unsigned subtraction stays correct across a clock wrap, and the cap keeps the result a
  // non-negative int32.
  return static_cast<int32_t>(std::min<uint32_t>(now - m_start_time, INT32_MAX));
}

void CAnimationLayer::SetProgress(uint32_t now, int32_t elapsed, int32_t loops) {
  m_loops = loops;
  m_current_key = 0;
  AddDirty(kDirtyPixels);
  if (elapsed < 0) {
    m_started = false;
    m_start_time = 0;
    return;
  }
  m_started = true;
  // For example, with now 5000 and elapsed 1200, the cycle started at 3800, and Advance moves to
  // the frame shown at 1200 ms.
  m_start_time = now - static_cast<uint32_t>(elapsed);
  Advance();
}

void CAnimationLayer::Advance() {
  // Without a clock the time stays 0, so the timeline never gets past time 0.
  const uint32_t now = m_clock ? m_clock() : 0;
  if (!m_started) {
    m_started = true;
    m_start_time = now;
  }
  // Each pass either moves forward in the map or restarts a cycle whose end
  // marker lies after time 0, so the walk ends.
  auto it = m_frames.upper_bound(m_current_key);
  while (it != m_frames.end()) {
    const int64_t elapsed = static_cast<int64_t>(now - m_start_time);
    // Frames come in start order, so the first one still ahead stops the walk.
    if (elapsed < it->first) break;
    if (it->second) {
      m_current_key = it->first;
      AddDirty(kDirtyPixels);
      ++it;
      continue;
    }
    // The end marker.
    if (m_loops == 0 || it->first <= 0) break;
    // Whole cycles that have passed are skipped at once, so a long pause
    // costs no more than a short one.
    int64_t cycles = elapsed / it->first;
    // For example, with the marker at 1000, elapsed 3500 and 2 loops left, cycles is capped from 3
    // to 2, loops drop to 0 and the start moves on 2000. Elapsed 1500 then reaches the marker
    // again, and the walk stops.
    if (m_loops > 0) {
      cycles = std::min<int64_t>(cycles, m_loops);
      m_loops -= static_cast<int32_t>(cycles);
    }
    m_start_time += static_cast<uint32_t>(cycles * it->first);
    // Key 0 makes the frame at time 0 current; the walk then resumes after it.
    m_current_key = 0;
    AddDirty(kDirtyPixels);
    it = m_frames.upper_bound(m_current_key);
  }
}

void CAnimationLayer::OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  // The timeline moves before the frame is picked, so the frame updated is the one current now.
  Advance();
  if (DisplayObjectPtr frame = GetCurrentFrame()) frame->Update(world_matrix, alpha);
}

void CAnimationLayer::OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  Advance();
  if (DisplayObjectPtr frame = GetCurrentFrame()) frame->Render(world_matrix, alpha);
}

}  // namespace velmora
