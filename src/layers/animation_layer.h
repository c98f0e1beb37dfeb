#pragma once
// CAnimationLayer: a timeline of frames. Each frame is a display object
// shown from its start time (milliseconds into the cycle) on; an empty frame
// marks the end of a cycle, after which the animation starts again while
// loops remain (-1: endless) or stays on its last frame.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "layers/display_object.h"

namespace velmora {

class CAnimationLayer : public CDisplayObject {
 public:
  using Clock = std::function<uint32_t()>;
  using FrameMap = std::map<int32_t, DisplayObjectPtr>;

  // `clock` gives the millisecond time the timeline runs on.
  explicit CAnimationLayer(Clock clock);

  std::shared_ptr<IDisplayObject> Clone(bool copy_state) const override;
  float GetRight() const override;
  float GetBottom() const override;
  float GetWidth() const override;
  float GetHeight() const override;
  // Advances the timeline first unless a redraw is already pending.
  uint32_t GetDirty() override;
  void CommitDirty() override;

  // Clears the timeline and shows `frame` from time 0; restarts the clock.
  void ResetFrames(DisplayObjectPtr frame);
  // Inserts or replaces the frame starting at `time` (empty: end marker).
  void SetFrame(int32_t time, DisplayObjectPtr frame);
  // Whether a frame with content follows the current one.
  bool HasNextFrame() const;
  void SetLoops(int32_t count) { m_loops = count; }
  int32_t GetLoops() const { return m_loops; }
  const FrameMap& GetFrames() const { return m_frames; }
  int32_t GetCurrentKey() const { return m_current_key; }
  // Milliseconds into the current cycle at `now`; -1 before the first
  // frame was shown (the timeline then starts when it is).
  int32_t GetElapsed(uint32_t now) const;
  // Puts the timeline `elapsed` ms into a cycle at `now`, with `loops`
  // cycles left: a restored animation goes on where it was saved.
  void SetProgress(uint32_t now, int32_t elapsed, int32_t loops);
  // The frame being shown; nullptr without frames.
  DisplayObjectPtr GetCurrentFrame() const;
  // Moves the timeline to the current time.
  void Advance();

 protected:
  void OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;
  void OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;

 private:
  Clock m_clock;
  FrameMap m_frames;
  uint32_t m_start_time = 0;
  bool m_started = false;
  int32_t m_current_key = 0;
  int32_t m_loops = -1;
};

}  // namespace velmora
