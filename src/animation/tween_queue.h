#pragma once
// CTweenQueue: tweens played strictly one after another. Each starts in the
// frame in which the one before it finishes; the queue is finished when it
// is empty.

#include <deque>
#include <memory>

#include "animation/tween.h"

namespace velmora {

class CTweenQueue final : public ITween {
 public:
  void Append(std::unique_ptr<ITween> tween);
  bool IsEmpty() const { return m_tweens.empty() && !m_active; }

  // Advances the front tween; when it finishes it is deleted and the next
  // one is advanced with the same `now`. True when the queue is empty.
  bool Advance(uint32_t now) override;
  // Stop or Finish every queued tween in order, deleting each.
  void Stop() override;
  void Finish() override;
  bool IsFinished() const override { return m_finished; }

 private:
  std::deque<std::unique_ptr<ITween>> m_tweens;
  // The front tween while it is being advanced: it leaves the deque so that a
  // completion action that stops or finishes this queue cannot delete it
  // under its own feet.
  std::unique_ptr<ITween> m_active;
  bool m_finished = false;
};

}  // namespace velmora
