#pragma once
// CTweenRegistry: every running tween of the program under an identifier,
// advanced together once per frame by the frame clock. Identifiers come from
// one counter that only increases (the first is 1, 0 is never used), so a
// stored identifier of an ended tween finds nothing.
//
// The program has one registry, owned by the animation subsystem and shared
// through its facade (animation_service.h) with everything that animates:
// layer tweens, transitions, text effects and sound fades.
//
// Completion actions and setters may register, stop and finish tweens while
// the registry advances: a tween registered during a frame step starts in
// the next one, and a tween is never deleted while one of its own calls is
// running.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "animation/tween.h"

namespace velmora {

class CTweenRegistry {
 public:
  CTweenRegistry() = default;
  ~CTweenRegistry();
  CTweenRegistry(const CTweenRegistry&) = delete;
  CTweenRegistry& operator=(const CTweenRegistry&) = delete;

  // Takes the tween and answers its identifier (0 for a null tween).
  int32_t Register(std::unique_ptr<ITween> tween);
  // The frame step: advances every tween once with `now` and deletes those
  // that report finished; tweens registered meanwhile join afterwards.
  void Advance(uint32_t now);

  // Finish (final value, completion action) and delete; false when no tween
  // has the identifier.
  bool FinishById(int32_t id);
  // Stop (value stays, no action) and delete; false when not found.
  bool StopById(int32_t id);
  // Whether a tween with the identifier is still running.
  bool Contains(int32_t id) const;
  // The running tween with the identifier, or null.
  ITween* Find(int32_t id) const;
  // The number of running tweens.
  size_t Size() const;
  // Stops and deletes every tween (no completion actions).
  void Clear();

 private:
  using Map = std::map<int32_t, std::unique_ptr<ITween>>;

  // Takes the tween with the identifier out of the maps; null when absent,
  // or when it is the one being advanced (which is then marked for deletion
  // and handed out as `in_use`).
  std::unique_ptr<ITween> Take(int32_t id, ITween*& in_use);

  Map m_tweens;
  Map m_pending;
  int32_t m_next_id = 1;
  bool m_advancing = false;
  // The tween whose Advance is running, and whether it is to be deleted
  // when that call returns.
  int32_t m_current_id = 0;
  bool m_drop_current = false;
  // Tweens deleted during the step, destroyed after it (their callables may
  // hold the last reference to objects that stop further tweens).
  std::vector<std::unique_ptr<ITween>> m_dead;
};

}  // namespace velmora
