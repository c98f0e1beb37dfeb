#pragma once
// CFps: the frame timer of the game window. Each frame it reads the clock,
// sleeps at most once to keep the schedule, and says whether the frame is
// drawn: frames behind schedule are caught up by updates without drawing,
// after a stall of a second or more the schedule starts again, and while the
// engine skips there is no pacing at all.

#include <cstdint>

namespace velmora {

class IClock;

class CFps {
 public:
  explicit CFps(uint32_t fps = 60);

  // Paces one frame; afterwards GetNow is the frame's time and IsSkipRender
  // says whether the frame is updated without being drawn.
  void Wait(IClock& clock);
  uint32_t GetNow() const { return m_now; }
  bool IsSkipRender() const { return m_skip_render; }
  // Pacing off (the engine is skipping): every frame is drawn at once.
  void SetNoWait(bool no_wait) { m_no_wait = no_wait; }
  bool IsNoWait() const { return m_no_wait; }

 private:
  uint32_t m_fps;
  float m_period;
  uint32_t m_now = 0;
  uint32_t m_last = 0;
  float m_carry = 0.0f;
  bool m_skip_render = false;
  bool m_no_wait = false;
};

}  // namespace velmora
