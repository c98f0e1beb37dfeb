#include "animation/subsystem/animation_saved_part.h"

#include <charconv>
#include <optional>
#include <string_view>
#include <utility>

#include "engine/engine_context.h"
#include "layers/animation_layer.h"
#include "layers/layer_set.h"
#include "layers/layer_tree.h"
#include "storage/serializer.h"

namespace velmora {
namespace {

constexpr uint32_t kKeyElapsed = 66;
constexpr uint32_t kKeyLoops = 67;

// The animation on one page of the layer at `path`; nullptr when it is
// no animation.
CAnimationLayer* AnimationAt(const CLayerTree& tree, const std::string& path, bool displayed) {
  LayerPtr layer = tree.Find(path);
  CLayerSet* set = layer ? layer->AsLayerSet() : nullptr;
  if (set == nullptr) return nullptr;
  const DisplayObjectPtr& page = displayed ? set->GetDisplayedProperties() : set->GetEditProperties();
  return dynamic_cast<CAnimationLayer*>(page.get());
}

std::optional<int32_t> ParseInt(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

void CAnimationSavedPart::Serialize(CSerializer& s) const {
  std::map<std::string, std::string> elapsed;
  std::map<std::string, std::string> loops;
  const uint32_t now = m_engine.GetNow();
  // Every animation the history builds; the page on screen is the one that
  // has been running.
  for (const auto& [path, tags] : m_tree->GetHistory().GetAll()) {
    CAnimationLayer* animation = AnimationAt(*m_tree, path, true);
    if (animation == nullptr) continue;
    elapsed[path] = std::to_string(animation->GetElapsed(now));
    loops[path] = std::to_string(animation->GetLoops());
  }
  s.WriteTextMap(kKeyElapsed, elapsed);
  s.WriteTextMap(kKeyLoops, loops);
}

void CAnimationSavedPart::Deserialize(CSerializer& s) {
  m_elapsed.clear();
  m_loops.clear();
  s.ReadTextMap(kKeyElapsed, m_elapsed);
  s.ReadTextMap(kKeyLoops, m_loops);
}

void CAnimationSavedPart::Replay(const CReplayOptions& /*options*/) {
  const uint32_t now = m_engine.GetNow();
  for (const auto& [path, text] : m_elapsed) {
    const std::optional<int32_t> elapsed = ParseInt(text);
    auto loops_text = m_loops.find(path);
    const std::optional<int32_t> loops =
        loops_text == m_loops.end() ? std::nullopt : ParseInt(loops_text->second);
    // A damaged entry leaves the animation at its start.
    if (!elapsed || !loops || *loops < -1) continue;
    for (bool displayed : {false, true}) {
      if (CAnimationLayer* animation = AnimationAt(*m_tree, path, displayed)) {
        animation->SetProgress(now, *elapsed, *loops);
      }
    }
  }
  m_elapsed.clear();
  m_loops.clear();
}

}  // namespace velmora
