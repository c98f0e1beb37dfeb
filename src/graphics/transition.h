#pragma once
// CStageTransition: the stage's screen transition. It keeps the transition
// layer, whose game-size picture receives the new screen (the edit pages of
// the layer tree, captured again whenever they change), and draws it over
// the old screen (the displayed pages) each frame while a crossfade or a
// rule wipe runs. The tween that drives it and the script's wait belong to
// the trans tag (transition_tags.h); this class holds only the picture side.

#include <cstdint>
#include <memory>

#include "layers/surface.h"
#include "layers/layer.h"

namespace velmora {

class CSoftwareRenderer;
class CVelmoraLayer;

class CStageTransition {
 public:
  enum EState : int32_t { kNone = 0, kCrossfade = 1, kRule = 2 };

  // `width` x `height`: the game size.
  CStageTransition(std::shared_ptr<CSoftwareRenderer> renderer, int32_t width, int32_t height);

  int32_t GetState() const { return m_state; }
  bool IsRunning() const { return m_state != kNone; }

  // A crossfade: the new picture starts wholly transparent; SetAlpha moves
  // it (0.0-1.0).
  void BeginCrossfade();
  void SetAlpha(float alpha);
  // A rule wipe with a one-channel rule image (format 0): one of the game
  // size is used as it is, any other is repeated over the screen from its
  // top-left corner. The position starts at -vague; SetRulePosition moves
  // it up to vague + 255.
  void BeginRule(const SurfacePtr& rule, int32_t vague);
  void SetRulePosition(int32_t position) { m_rulePosition = position; }
  // Ends the transition (the commit of the tree follows); the next
  // transition captures the edit pages afresh.
  void End();
  // The picture must be captured again (a lost target).
  void SetCaptureNeeded() { m_captureNeeded = true; }

  // The transition part of a frame, after the displayed pages of `root`
  // were drawn into the back buffer: the edit pages are captured when they
  // changed, the change bits are committed, and the new picture is drawn
  // over the old one.
  void DrawFrame(CVelmoraLayer& root);

  const LayerPtr& GetLayer() const { return m_layer; }
  const SurfacePtr& GetRuleSurface() const { return m_ruleSurface; }
  int32_t GetRulePosition() const { return m_rulePosition; }
  int32_t GetRuleVague() const { return m_ruleVague; }
  bool IsCaptureNeeded() const { return m_captureNeeded; }

 private:
  void Capture(CVelmoraLayer& root);
  void Compose();

  std::shared_ptr<CSoftwareRenderer> m_renderer;
  int32_t m_width;
  int32_t m_height;
  LayerPtr m_layer;
  SurfacePtr m_surface;
  SurfacePtr m_ruleSurface;
  int32_t m_state = kNone;
  int32_t m_rulePosition = 0;
  int32_t m_ruleVague = 0;
  bool m_captureNeeded = true;
};

}  // namespace velmora
