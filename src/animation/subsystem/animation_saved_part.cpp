/*
 * Saves and restores where the frame animations and tweens stood. Serialize walks the layer
 * history's paths and, with one clock reading, writes each displayed animation's elapsed time and
 * loops and each tree layer's tween progress as text maps. It then writes the named tweens of the
 * top-level layers. Deserialize only reads those maps into members. Replay runs after the history
 * has rebuilt the layers and tweens; it parses the maps, applies them, and empties the members, so
 * a second Replay applies nothing.
 */
#include "animation/subsystem/animation_saved_part.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "animation/subsystem/animation_subsystem.h"
#include "animation/subsystem/layer_tween_tags.h"
#include "engine/engine_context.h"
#include "layers/animation_layer.h"
#include "layers/layer_set.h"
#include "layers/layer_tree.h"
#include "layers/velmora_layer.h"
#include "storage/serializer.h"

namespace velmora {
namespace {

// Keys of the four text maps in the slot; Serialize and Deserialize must use the same ones.
constexpr uint32_t kKeyElapsed = 66;
constexpr uint32_t kKeyLoops = 67;
constexpr uint32_t kKeyTweens = 75;
constexpr uint32_t kKeyNamedTweens = 76;

// The animation on one page of the layer at `path`; nullptr when it is
// no animation.
CAnimationLayer* AnimationAt(const CLayerTree& tree, const std::string& path, bool displayed) {
  // A missing layer or one that is not a layer set gives nullptr; the chosen page is downcast, so
  // a page of any other kind also gives nullptr.
  LayerPtr layer = tree.Find(path);
  CLayerSet* set = layer ? layer->AsLayerSet() : nullptr;
  if (set == nullptr) return nullptr;
  const DisplayObjectPtr& page = displayed ? set->GetDisplayedProperties() : set->GetEditProperties();
  return dynamic_cast<CAnimationLayer*>(page.get());
}

// Accepts only text that is wholly a decimal int32: "12" and "-3" parse, while "", "12x", " 12" or
// a number out of range give nullopt.
std::optional<int32_t> ParseInt(std::string_view text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// One tween's progress as "offset,loops,yoyos,reversed"; entries of a layer
// are joined by ";".
std::string ProgressText(const CTweenProgress& p) {
  // For example, offset 250, loops -1, yoyos 0 and reversed give "250,-1,0,1".
  return std::to_string(p.start_offset) + "," + std::to_string(p.loops) + "," +
         std::to_string(p.yoyos) + "," + (p.reversed ? "1" : "0");
}

// Keeps empty parts: "a;;b" gives three parts, "a;" gives "a" and "", and "" gives one empty part.
// The loop stops right after the last part, because end is clamped to the size.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = std::min(text.find(separator, start), text.size());
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Needs exactly four fields. A field ParseInt refuses, a loop or yoyo count below -1, or a flag
// other than "0" or "1" rejects the whole entry.
std::optional<CTweenProgress> ParseProgress(std::string_view text) {
  const std::vector<std::string_view> fields = Split(text, ',');
  if (fields.size() != 4) return std::nullopt;
  const std::optional<int32_t> offset = ParseInt(fields[0]);
  const std::optional<int32_t> loops = ParseInt(fields[1]);
  const std::optional<int32_t> yoyos = ParseInt(fields[2]);
  if (!offset || !loops || !yoyos || *loops < -1 || *yoyos < -1) return std::nullopt;
  if (fields[3] != "0" && fields[3] != "1") return std::nullopt;
  CTweenProgress progress;
  progress.start_offset = *offset;
  progress.loops = *loops;
  progress.yoyos = *yoyos;
  progress.reversed = fields[3] == "1";
  return progress;
}

}  // namespace

// A named lookup goes through the tween tags' named map; no tags or no entry give an empty list.
// Otherwise the tree layer must be a CVelmoraLayer, whose own list is taken. Ids the registry no
// longer holds are dropped, so positions count only live tweens.
std::vector<int32_t> CAnimationSavedPart::TweensOf(const std::string& path, bool named) const {
  const CTweenRegistry& registry = m_animation->GetTweens();
  std::vector<int32_t> ids;
  if (named) {
    const CLayerTweenTags* tags = m_animation->GetLayerTweenTags();
    if (tags == nullptr) return ids;
    auto found = tags->GetNamedTweens().find(path);
    if (found == tags->GetNamedTweens().end()) return ids;
    ids.assign(found->second.begin(), found->second.end());
  } else {
    LayerPtr layer = m_tree->Find(path);
    auto* velmora_layer = dynamic_cast<CVelmoraLayer*>(layer.get());
    if (velmora_layer == nullptr) return ids;
    ids.assign(velmora_layer->GetTweens().begin(), velmora_layer->GetTweens().end());
  }
  // Identifiers only grow: ascending is the order the tweens were made in.
  std::erase_if(ids, [&registry](int32_t id) { return !registry.Contains(id); });
  return ids;
}

// Matches each saved entry to the live tween at the same position. With ids 7 and 9 and the text
// "a;b;c", a goes to 7, b goes to 9, and c is dropped. An empty or rejected entry leaves its tween
// as rebuilt without shifting the later ones.
void CAnimationSavedPart::RestoreTweens(const std::map<std::string, std::string>& saved,
                                        bool named, uint32_t now) {
  CTweenRegistry& registry = m_animation->GetTweens();
  for (const auto& [path, text] : saved) {
    const std::vector<int32_t> ids = TweensOf(path, named);
    const std::vector<std::string_view> entries = Split(text, ';');
    // The history made the same tweens again, in the same order; a count
    // that differs matches what it can.
    for (size_t n = 0; n < ids.size() && n < entries.size(); ++n) {
      const std::optional<CTweenProgress> progress = ParseProgress(entries[n]);
      ITween* tween = registry.Find(ids[n]);
      if (progress && tween != nullptr) tween->SetProgress(now, *progress);
    }
  }
}

void CAnimationSavedPart::Serialize(CSerializer& s) const {
  // One reading of the clock, so every offset and elapsed time refers to the same instant.
  const uint32_t now = m_engine.GetNow();
  const CTweenRegistry& registry = m_animation->GetTweens();
  // Writes one entry per tween in TweensOf order, so the positions line up with RestoreTweens. If
  // a single tween lacks progress, the text is "" and the layer is left out. If two tweens lack
  // it, the text is ";" and is kept.
  const auto progress_of = [&](const std::string& path, bool named) {
    std::string text;
    bool first = true;
    for (int32_t id : TweensOf(path, named)) {
      const ITween* tween = registry.Find(id);
      const std::optional<CTweenProgress> progress = tween ? tween->GetProgress(now) : std::nullopt;
      // A tween that cannot say where it stands starts afresh; its place
      // in the order is kept by its empty entry.
      if (!first) text += ";";
      first = false;
      if (progress) text += ProgressText(*progress);
    }
    return text;
  };
  // Every animation and tween of a layer the history builds; the page on
  // screen is the one that has been running.
  std::map<std::string, std::string> elapsed;
  std::map<std::string, std::string> loops;
  std::map<std::string, std::string> tweens;
  // Paths whose displayed page is not an animation get no elapsed or loops entry.
  for (const auto& [path, tags] : m_tree->GetHistory().GetAll()) {
    if (CAnimationLayer* animation = AnimationAt(*m_tree, path, true)) {
      elapsed[path] = std::to_string(animation->GetElapsed(now));
      loops[path] = std::to_string(animation->GetLoops());
    }
    // Empty paths and those starting with '~' get no tree-tween entry; any animation entry for
    // them was already written above.
    if (path.empty() || path[0] == '~') continue;
    std::string text = progress_of(path, false);
    if (!text.empty()) tweens[path] = std::move(text);
  }
  s.WriteTextMap(kKeyElapsed, elapsed);
  s.WriteTextMap(kKeyLoops, loops);
  s.WriteTextMap(kKeyTweens, tweens);
  // Named tweens are keyed by the tags' names, not by history paths. Their map is written under
  // its own key even when it holds nothing.
  std::map<std::string, std::string> named;
  if (const CLayerTweenTags* tags = m_animation->GetLayerTweenTags()) {
    for (const auto& entry : tags->GetNamedTweens()) {
      std::string text = progress_of(entry.first, true);
      if (!text.empty()) named[entry.first] = std::move(text);
    }
  }
  s.WriteTextMap(kKeyNamedTweens, named);
}

void CAnimationSavedPart::Deserialize(CSerializer& s) {
  // Each member is emptied before its map is read, so entries from an earlier load do not mix in.
  m_elapsed.clear();
  m_loops.clear();
  s.ReadTextMap(kKeyElapsed, m_elapsed);
  s.ReadTextMap(kKeyLoops, m_loops);
  m_tweens.clear();
  m_named_tweens.clear();
  s.ReadTextMap(kKeyTweens, m_tweens);
  s.ReadTextMap(kKeyNamedTweens, m_named_tweens);
}

void CAnimationSavedPart::Replay(const CReplayOptions& /*options*/) {
  const uint32_t now = m_engine.GetNow();
  for (const auto& [path, text] : m_elapsed) {
    const std::optional<int32_t> elapsed = ParseInt(text);
    // A missing loops entry for the path counts as damaged, like text that fails to parse.
    auto loops_text = m_loops.find(path);
    const std::optional<int32_t> loops =
        loops_text == m_loops.end() ? std::nullopt : ParseInt(loops_text->second);
    // A damaged entry leaves the animation at its start.
    if (!elapsed || !loops || *loops < -1) continue;
    // Serialize read only the displayed page. Both pages are set here so that the edit page, which
    // the anime tag changes, agrees with what is shown.
    for (bool displayed : {false, true}) {
      if (CAnimationLayer* animation = AnimationAt(*m_tree, path, displayed)) {
        animation->SetProgress(now, *elapsed, *loops);
      }
    }
  }
  // The text is held only between Deserialize and Replay.
  m_elapsed.clear();
  m_loops.clear();
  // Tree tweens first, then named ones, with the same clock reading as the animations.
  RestoreTweens(m_tweens, false, now);
  RestoreTweens(m_named_tweens, true, now);
  m_tweens.clear();
  m_named_tweens.clear();
}

}  // namespace velmora
