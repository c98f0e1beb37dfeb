#pragma once
// ISoundFader: how the sound managers fade a volume layer or a pan: an
// integer tween from one value to another over a time, advanced by the
// engine's tween registry, that writes every step through a setter and runs
// an action at its end. The managers hold the identifiers to stop a fade.

#include <cstdint>
#include <functional>

namespace velmora {

class ISoundFader {
 public:
  using Setter = std::function<void(int)>;
  using Action = std::function<void()>;

  virtual ~ISoundFader() = default;

  // Starts a linear integer tween; answers its identifier (never 0).
  virtual int32_t Start(int32_t from, int32_t to, uint32_t ms, Setter setter, Action on_finish) = 0;
  // Stops the fade where it stands, without its end action; an identifier
  // of an ended fade is ignored.
  virtual void Stop(int32_t id) = 0;
};

}  // namespace velmora
