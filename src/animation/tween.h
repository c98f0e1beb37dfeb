#pragma once
// ITween: something that changes over time and is advanced by the frame
// clock: one property tween (TTween), a queue of tweens played one after
// another (CTweenQueue), or any other timed effect kept by the tween
// registry (tween_registry.h).

#include <cstdint>
#include <optional>

namespace velmora {

// Where a running tween stands, relative to a clock time: a save keeps it
// so that a restored tween goes on from there.
struct CTweenProgress {
  // Start of the current run minus the clock time (negative once started).
  int32_t start_offset = 0;
  int32_t loops = 0;
  int32_t yoyos = 0;
  // Running from the end value back to the start value.
  bool reversed = false;
};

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
  // Where it stands at `now`; none before its first Advance, or for a kind
  // that cannot say.
  virtual std::optional<CTweenProgress> GetProgress(uint32_t now) const { return std::nullopt; }
  // Puts a tween that has not run yet at a saved point.
  virtual void SetProgress(uint32_t now, const CTweenProgress& progress) {}
};

}  // namespace velmora
