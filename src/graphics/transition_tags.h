#pragma once
// CTransitionTags: the tags that bring the edit pages of the layer tree to
// the screen: flip (at once) and trans (at once with a one-frame wait, by a
// crossfade or by a rule wipe). A running transition is driven by a tween of
// the program's tween registry (the animation subsystem's facade) and the
// script waits for it: interruptibly by a click or a skip (wait reason 2),
// or to its end (reason 4). Its end commits the tree and restores the wait.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/engine_context.h"

namespace velmora {

class CImageLoaders;
class CSoftwareRenderer;
class CStage;
class CTweenRegistry;
struct CEngineServices;

class CTransitionTags final : public std::enable_shared_from_this<CTransitionTags> {
 public:
  // Whether the engine races to a debugger target (flip and trans then do
  // nothing, so changes collect on the edit pages).
  using FastForwardQuery = std::function<bool()>;

  // `services` is the engine's: its animation facade is looked up when a
  // transition starts (the animation subsystem attaches later).
  CTransitionTags(IEngineContext& engine, const CEngineServices& services,
                  std::shared_ptr<CStage> stage, std::shared_ptr<CSoftwareRenderer> renderer,
                  std::shared_ptr<CImageLoaders> loaders);

  // Registers flip and trans; the object must be held by a shared pointer.
  void Register();
  void SetFastForwardQuery(FastForwardQuery query) { m_fastForward = std::move(query); }

  // The end of a transition: commit, then back to the wait before it. Safe
  // to run twice (the second run commits nothing new and restores the same
  // reason).
  void FinishTransition();
  // Ends a running transition at once (a click or a skip in its wait, a
  // window button): its tween jumps to the end, whose completion finishes
  // it, and FinishTransition runs once more. Does nothing when none runs.
  void EndEarly();

  // The identifier of the last transition's tween (0: none yet).
  int32_t GetTransitionTween() const { return m_transitionTween; }

 private:
  void Trans(const CScriptBlock& block);
  // Sets the wait of a crossfade or rule wipe by the input parameter.
  void Wait(const CScriptBlock& block);
  bool FastForwarding() const { return m_fastForward && m_fastForward(); }
  CTweenRegistry* Tweens() const;

  IEngineContext& m_engine;
  const CEngineServices& m_services;
  std::shared_ptr<CStage> m_stage;
  std::shared_ptr<CSoftwareRenderer> m_renderer;
  std::shared_ptr<CImageLoaders> m_loaders;
  FastForwardQuery m_fastForward;
  int32_t m_transitionTween = 0;
};

}  // namespace velmora
