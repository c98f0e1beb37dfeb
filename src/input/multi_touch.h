#pragma once
// CMultiTouch: CMultiTouchBase fed by the window's finger events. The events
// wait in a queue until the frame's input update, where they enter with the
// frame's time, as the mouse's do; so gestures depend on frames, not on when
// the events happened to arrive.

#include <vector>

#include "input/multi_touch_base.h"

namespace velmora {

class CMultiTouch : public CMultiTouchBase {
 public:
  enum class EPhase { kDown, kMove, kUp };

  // A finger event in client pixels, kept for the next Update.
  void Queue(EPhase phase, int64_t id, TInputPoint<int32_t> point);
  // The queued events at `now`, then the long-press test.
  void Update(uint32_t now) override;

 private:
  struct TQueued {
    EPhase phase;
    int64_t id;
    TInputPoint<int32_t> point;
  };
  std::vector<TQueued> m_queue;
};

}  // namespace velmora
