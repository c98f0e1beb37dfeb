#pragma once
// CTweenFader: sound fades as integer tweens (TTween<int>, linear) in the
// program's tween registry, which the frame loop advances at the start of
// every frame. The registry is looked up at each fade, so the fader works
// whether the animation subsystem attached before or after the sound; with
// no registry a fade jumps to its end at once.

#include <functional>

#include "sound/sound_fader.h"

namespace velmora {

class CTweenRegistry;

class CTweenFader final : public ISoundFader {
 public:
  using RegistryQuery = std::function<CTweenRegistry*()>;

  explicit CTweenFader(RegistryQuery registry) : m_registry(std::move(registry)) {}

  int32_t Start(int32_t from, int32_t to, uint32_t ms, Setter setter, Action on_finish) override;
  void Stop(int32_t id) override;

 private:
  RegistryQuery m_registry;
};

}  // namespace velmora
