#pragma once
// IAnimationService: the animation subsystem as the frame loop and other
// subsystems see it. The frame loop advances every tween once per frame with
// the engine clock (the virtual clock in headless runs, so runs repeat
// exactly); subsystems that animate (layers, transitions, text effects,
// sound fades) register their tweens in the registry it shares.

#include <cstdint>

namespace velmora {

class CTweenRegistry;

class IAnimationService {
 public:
  virtual ~IAnimationService() = default;

  // The frame step: advances every tween to `now` (milliseconds) and
  // deletes the finished ones.
  virtual void AdvanceTweens(uint32_t now) = 0;
  // The program's tween registry.
  virtual CTweenRegistry& GetTweens() = 0;
};

}  // namespace velmora
