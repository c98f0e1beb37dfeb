/*
 * Implements the flip and trans script tags. Register hands the engine two callbacks that hold
 * only a weak pointer to this object, so a tag that arrives after the object is destroyed does
 * nothing. Trans either flips at once or starts a stage transition and registers a tween that
 * drives its alpha or rule position. The tween's finish callback and EndEarly both end in
 * FinishTransition, which flips the stage and restores the engine's wait reason. m_transitionTween
 * keeps the last tween's identifier so that EndEarly can find it.
 */
#include "graphics/transition_tags.h"

#include <algorithm>

#include "services/animation_service.h"
#include "animation/tween_registry.h"
#include "animation/typed_tween.h"
#include "engine/engine_services.h"
#include "graphics/image_loaders.h"
#include "graphics/software_renderer.h"
#include "graphics/stage.h"

namespace velmora {

namespace {

constexpr const char* kRuleUnreadable =
    "エクスターナルトランジション用のルール画像が読み込めません。";
constexpr const char* kRuleNotGrey =
    "エクスターナルトランジション用のルール画像のフォーマットがグレースケールではありません。";
constexpr const char* kBadTime = "timeパラメータが不正です。";

}  // namespace

CTransitionTags::CTransitionTags(IEngineContext& engine, const CEngineServices& services,
                                 std::shared_ptr<CStage> stage,
                                 std::shared_ptr<CSoftwareRenderer> renderer,
                                 std::shared_ptr<CImageLoaders> loaders)
    : m_engine(engine),
      m_services(services),
      m_stage(std::move(stage)),
      m_renderer(std::move(renderer)),
      m_loaders(std::move(loaders)) {}

void CTransitionTags::Register() {
  // weak_from_this is empty unless a shared_ptr owns this object; the callbacks then never lock it
  // and both tags do nothing.
  std::weak_ptr<CTransitionTags> weak = weak_from_this();
  m_engine.RegisterTag("flip", [weak](const CScriptBlock&, bool) {
    auto self = weak.lock();
    if (self && !self->FastForwarding()) self->m_stage->Flip();
  });
  m_engine.RegisterTag("trans", [weak](const CScriptBlock& block, bool) {
    auto self = weak.lock();
    if (self && !self->FastForwarding()) self->Trans(block);
  });
}

CTweenRegistry* CTransitionTags::Tweens() const {
  return m_services.animation ? &m_services.animation->GetTweens() : nullptr;
}

void CTransitionTags::FinishTransition() {
  m_stage->Flip();
  m_engine.RestoreWaitReason();
}

void CTransitionTags::EndEarly() {
  CTweenRegistry* tweens = Tweens();
  // m_transitionTween stays set after a transition ends, so Contains decides whether that tween
  // still exists. FinishTransition is also called directly, so the end is committed whether or not
  // finishing the tween runs its callback.
  if (tweens && m_transitionTween != 0 && tweens->Contains(m_transitionTween)) {
    tweens->FinishById(m_transitionTween);
    FinishTransition();
    return;
  }
  // A transition whose tween is gone (the registry was emptied) ends here,
  // so that its wait cannot last for ever.
  if (m_stage->GetTransition().IsRunning() || m_engine.GetWaitReason() == kWaitTransition) {
    FinishTransition();
  }
}

void CTransitionTags::Trans(const CScriptBlock& block) {
  const std::string& type = block.GetString("type");
  // Any other type, including a missing one, leaves the stage and the wait untouched.
  if (type != "0" && type != "1" && type != "2") return;
  if (type == "0") {
    m_stage->Flip();
    // A wait that is being restored is not overwritten; Wait applies the same check.
    if (m_engine.GetWaitReason() != kWaitRestoring) m_engine.SetWaitReason(kWaitCondition);
    // The timer ends now: the script goes on in the next frame.
    m_engine.GetWaitConditions().time_limit = std::max<uint32_t>(m_engine.GetNow(), 1);
    return;
  }
  const int32_t time = block.GetInt("time");
  // A time of 0 is accepted. A negative time is reported before anything on the stage changes.
  if (time < 0) {
    m_engine.ReportTagErrorText(1, block, kBadTime);
    return;
  }
  CTweenRegistry* tweens = Tweens();
  if (tweens == nullptr) {
    // Nothing animates without the tween registry: the new screen is shown
    // at once.
    m_stage->Flip();
    return;
  }
  CStageTransition& transition = m_stage->GetTransition();
  std::weak_ptr<CTransitionTags> weak = weak_from_this();
  // The tween callbacks hold the stage weakly, so they neither keep it alive nor touch it once it
  // is gone.
  std::weak_ptr<CStage> stage = m_stage;
  auto finish = [weak] {
    if (auto self = weak.lock()) self->FinishTransition();
  };
  if (type == "1") {
    transition.BeginCrossfade();
    // The crossfade tween runs from 0.0 to 1.0 over `time` and passes each value to the stage as
    // its alpha.
    auto tween = std::make_unique<TTween<float>>(0.0, 1.0, static_cast<uint32_t>(time),
                                                 [stage](float alpha) {
                                                   if (auto s = stage.lock()) s->GetTransition().SetAlpha(alpha);
                                                 });
    tween->SetOnFinish(finish);
    m_transitionTween = tweens->Register(std::move(tween));
  } else {
    // The rule image is read afresh each time, not through the image cache;
    // a bad one stops the tag before anything changes.
    SurfacePtr rule = m_renderer->CreateSurface();
    // A nonzero LoadFile result counts as failure, and so does an image with no pixels. Both
    // checks come before BeginRule, so a bad rule leaves the old transition state in place.
    if (m_loaders->LoadFile(*rule, block.GetString("rule"), nullptr) || rule->GetWidth() < 1 ||
        rule->GetHeight() < 1) {
      m_engine.ReportTagErrorText(1, block, kRuleUnreadable);
      return;
    }
    if (rule->GetFormat() != kFormatGrey) {
      m_engine.ReportTagErrorText(1, block, kRuleNotGrey);
      return;
    }
    const int32_t vague = block.GetInt("vague");
    transition.BeginRule(rule, vague);
    // The position runs from -vague to vague + 255. For example, with vague 32 it runs from -32,
    // where position + vague is 0 and every rule value has opacity 0, to 287, where position -
    // vague is 255 and every rule value has opacity 255.
    auto tween = std::make_unique<TTween<int>>(-static_cast<double>(vague),
                                               static_cast<double>(vague) + 255.0,
                                               static_cast<uint32_t>(time), [stage](int position) {
                                                 if (auto s = stage.lock()) s->GetTransition().SetRulePosition(position);
                                               });
    tween->SetOnFinish(finish);
    m_transitionTween = tweens->Register(std::move(tween));
  }
  // Only the two animated types reach this point; the type 0 path and the path with no tween
  // registry return earlier.
  Wait(block);
}

void CTransitionTags::Wait(const CScriptBlock& block) {
  // With no input parameter, or a value other than "0" or "2", the script waits for the
  // transition's end. "0" gives the condition wait, and "2" gives it only when not skipping.
  int32_t reason = kWaitTransition;
  if (block.Has("input")) {
    const std::string& input = block.GetString("input");
    if (input == "0") {
      reason = kWaitCondition;
    } else if (input == "2") {
      reason = m_engine.IsSkipping() ? kWaitTransition : kWaitCondition;
    }
  }
  if (m_engine.GetWaitReason() != kWaitRestoring) m_engine.SetWaitReason(reason);
}

}  // namespace velmora
