// CTextLayer: the per-character appear and clear effects, run as tweens of
// the program's tween registry.
#include <algorithm>

#include "services/animation_service.h"
#include "animation/tween_registry.h"
#include "animation/typed_tween.h"
#include "text/text_layer.h"

namespace velmora {
namespace {

// Any target value that is not matched reads the rotation; StartEffects skips targets outside the
// valid range before calling this.
float GetTarget(const IDisplayObject& object, int32_t target) {
  switch (target) {
    case kTextTweenLeft:
      return object.GetLeft();
    case kTextTweenTop:
      return object.GetTop();
    case kTextTweenAlpha:
      return object.GetAlpha();
    case kTextTweenXScale:
      return object.GetXScale();
    case kTextTweenYScale:
      return object.GetYScale();
    default:
      return object.GetRotate();
  }
}

// Uses the same mapping as GetTarget, with rotation as the fallback.
void SetTarget(IDisplayObject& object, int32_t target, float value) {
  switch (target) {
    case kTextTweenLeft:
      object.SetLeft(value);
      break;
    case kTextTweenTop:
      object.SetTop(value);
      break;
    case kTextTweenAlpha:
      object.SetAlpha(value);
      break;
    case kTextTweenXScale:
      object.SetXScale(value);
      break;
    case kTextTweenYScale:
      object.SetYScale(value);
      break;
    default:
      object.SetRotate(value);
      break;
  }
}

// A character or block to tween, with its delay step; ruby characters get fractional steps.
struct CStep {
  std::shared_ptr<CDisplayObject> object;
  double step = 0;
};

// Drops the identifiers of tweens that have ended; true when none is left.
bool Prune(std::set<int32_t>& ids, CTweenRegistry* registry) {
  // With no registry no tween can be running, so the set is emptied and reported as finished.
  if (registry == nullptr) {
    ids.clear();
    return true;
  }
  for (auto it = ids.begin(); it != ids.end();) {
    // A tween the registry no longer contains has ended; erase returns the next iterator.
    it = registry->Contains(*it) ? std::next(it) : ids.erase(it);
  }
  return ids.empty();
}

}  // namespace

// Each character whose index is at least first_index gets a step, counted in order across lines
// and blocks. Each effect then tweens every item from the offset value to its current value
// (appear) or from its current value to the offset value (clear), delayed by delay × step; for
// example, delay 30 gives the third fresh character, at step 2, a delay of 60 ms.
void CTextLayer::StartEffects(const std::vector<std::shared_ptr<COneLine>>& lines,
                              int32_t first_index, const TextTweenList& effects,
                              std::set<int32_t>& ids) {
  std::vector<CStep> chars;
  std::vector<CStep> blocks;
  int32_t step = 0;
  for (const auto& line : lines) {
    for (const auto& block : line->GetBlocks()) {
      const int32_t base_start = step;
      size_t fresh_base = 0;
      for (const auto& c : block->GetBaseChars()) {
        // Characters before first_index are already shown and take no step.
        if (c->GetIndex() < first_index) continue;
        chars.push_back({c, static_cast<double>(step++)});
        ++fresh_base;
      }
      std::vector<CTextOneBlock::CharPtr> fresh_ruby;
      for (const auto& c : block->GetRubyChars()) {
        if (c->GetIndex() >= first_index) fresh_ruby.push_back(c);
      }
      // Ruby characters are spread over the steps of their base characters.
      for (size_t k = 0; k < fresh_ruby.size(); ++k) {
        // For example, 2 fresh base characters and 4 ruby characters give offsets 0, 0.5, 1 and
        // 1.5 from the block's first step.
        const double offset = static_cast<double>(k) * static_cast<double>(fresh_base) /
                              static_cast<double>(fresh_ruby.size());
        chars.push_back({fresh_ruby[k], base_start + offset});
      }
      // Blocks with no fresh characters are left out; whole-block effects use the block's first
      // step.
      if (fresh_base + fresh_ruby.size() > 0) {
        blocks.push_back({block, static_cast<double>(base_start)});
      }
    }
  }
  CTweenRegistry* registry = m_animation ? &m_animation->GetTweens() : nullptr;
  for (const CTextTween& effect : effects) {
    if (effect.target < kTextTweenLeft || effect.target >= kTextTweenNone) continue;
    // Copied, so shuffling for one effect does not reorder the steps seen by the next.
    std::vector<CStep> items = effect.entire ? blocks : chars;
    // Shuffling only permutes the existing steps, so the set of delays stays the same but lands on
    // items in random order.
    if (effect.randomdelay) {
      std::vector<double> steps;
      for (const CStep& item : items) steps.push_back(item.step);
      std::shuffle(steps.begin(), steps.end(), m_random);
      for (size_t i = 0; i < items.size(); ++i) items[i].step = steps[i];
    }
    for (const CStep& item : items) {
      const float current = GetTarget(*item.object, effect.target);
      // For example, an alpha effect with current value 1 and diff -1 runs from 0 to 1 on appear
      // and from 1 to 0 on clear.
      const float from = effect.appear ? current + effect.diff : current;
      const float to = effect.appear ? current : current + effect.diff;
      // With no registry the end value is set at once and no tween is registered.
      if (registry == nullptr) {
        SetTarget(*item.object, effect.target, to);
        continue;
      }
      // The start value shows at once, also while the step waits.
      SetTarget(*item.object, effect.target, from);
      // Held weakly so a tween does not keep a dropped character alive; its setter then does
      // nothing.
      std::weak_ptr<CDisplayObject> weak = item.object;
      const int32_t target = effect.target;
      auto tween = std::make_unique<TTween<float>>(
          from, to, static_cast<uint32_t>(std::max(effect.time, 0)), [weak, target](float value) {
            if (auto object = weak.lock()) SetTarget(*object, target, value);
          });
      tween->SetEasing(effect.ease);
      // A negative delay is clamped to 0 before it is multiplied by the step.
      const double delay = std::max(0, effect.delay) * item.step;
      tween->SetDelay(static_cast<uint32_t>(delay));
      ids.insert(registry->Register(std::move(tween)));
    }
  }
}

void CTextLayer::ShowText(const TextTweenList& effects, bool keep_start) {
  if (!m_laid_out) Layout();
  // Without keep_start every character appears again from step 0.
  if (!keep_start) m_first_unshown = 0;
  StartEffects(m_lines, m_first_unshown, effects, m_appear_tweens);
  // The next ShowText only covers characters added after this point.
  m_first_unshown = m_char_count;
}

void CTextLayer::ClearText(const TextTweenList& effects) {
  // Appear tweens are stopped first so they cannot fight the clear tweens over the same
  // characters.
  StopAppearTweens();
  if (m_animation) {
    for (int32_t id : m_clear_tweens) m_animation->GetTweens().StopById(id);
  }
  m_clear_tweens.clear();
  m_fading.clear();
  // With no effects the old lines are dropped at once.
  if (!effects.empty()) {
    if (!m_laid_out) Layout();
    // The old lines are kept in m_fading while their clear tweens run; IsClearFinished drops them
    // once the tweens end.
    m_fading = std::move(m_lines);
    StartEffects(m_fading, 0, effects, m_clear_tweens);
  }
  m_lines.clear();
  m_laid_out = false;
  m_char_count = 0;
  m_first_unshown = 0;
  m_current_line = 0;
  m_current_y = 0;
  m_pulling = false;
  StartLine();
  AddDirty(kDirtyPixels);
}

void CTextLayer::ClearText() { ClearText(TextTweenList()); }

void CTextLayer::StopAppearTweens() {
  if (m_animation) {
    for (int32_t id : m_appear_tweens) m_animation->GetTweens().StopById(id);
  }
  m_appear_tweens.clear();
}

void CTextLayer::StopAppearTweensAndInvalidate() {
  StopAppearTweens();
  // Clearing m_laid_out makes the next ShowText lay the text out again.
  m_laid_out = false;
}

void CTextLayer::FinishAppearTweens() {
  if (m_animation) {
    // Copied: a finishing tween may start others.
    const std::set<int32_t> ids = m_appear_tweens;
    for (int32_t id : ids) m_animation->GetTweens().FinishById(id);
  }
  // Finished tweens are no longer tracked, so IsAppearFinished reports true at once.
  m_appear_tweens.clear();
}

bool CTextLayer::IsAppearFinished() {
  return Prune(m_appear_tweens, m_animation ? &m_animation->GetTweens() : nullptr);
}

bool CTextLayer::IsClearFinished() {
  const bool finished = Prune(m_clear_tweens, m_animation ? &m_animation->GetTweens() : nullptr);
  // Cleared text whose effects have ended goes.
  if (finished) m_fading.clear();
  return finished;
}

}  // namespace velmora
