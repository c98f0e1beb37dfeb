#pragma once
// ITween: something that changes over time and is advanced by the frame
// clock: one property tween (TTween), a queue of tweens played one after
// another (CTweenQueue), or any other timed effect kept by the tween
// registry (tween_registry.h).

#include <cstdint>

namespace velmora {

class ITween {
 public:
  virtual ~ITween() = default;

  // Advances to the clock time `now` (milliseconds); true when finished, and
  // the owner may then delete the tween.
  virtual bool Advance(uint32_t now) = 0;
  // Marks the tween finished where it stands: the value stays as it is and
  // no completion action runs.
  virtual void Stop() = 0;
  // When not yet finished: writes the final value, marks the tween finished
  // and runs its completion action.
  virtual void Finish() = 0;
  virtual bool IsFinished() const = 0;
};

}  // namespace velmora
