/*
 * Starts and stops sound fades through whatever tween registry the query returns at that moment;
 * when there is none, a fade jumps straight to its end value.
 */
#include "sound/tween_fader.h"

#include <memory>

#include "animation/tween_registry.h"
#include "animation/typed_tween.h"

namespace velmora {

int32_t CTweenFader::Start(int32_t from, int32_t to, uint32_t ms, Setter setter, Action on_finish) {
  CTweenRegistry* registry = m_registry ? m_registry() : nullptr;
  if (registry == nullptr) {
    if (setter) setter(to);
    if (on_finish) on_finish();
    return 0;
  }
  auto tween = std::make_unique<TTween<int>>(from, to, ms, std::move(setter));
  tween->SetOnFinish(std::move(on_finish));
  return registry->Register(std::move(tween));
}

void CTweenFader::Stop(int32_t id) {
  // 0 is the id Start returns for a fade that has already jumped to its end, so there is nothing
  // to stop.
  if (id == 0) return;
  if (CTweenRegistry* registry = m_registry ? m_registry() : nullptr) registry->StopById(id);
}

}  // namespace velmora
