#pragma once
// Pointer interaction of picture layers.
//
// CLayerInteraction: one per layer tree. It reads the pointer and the left
// button once per frame (through a sampler the input side gives it), keeps
// the per-frame marks that let only the uppermost non-penetrating layer
// receive a click or a rollover, and holds the handlers fired during the
// update pass until the pass has finished walking the tree, so that a
// handler may change or delete layers (its own included) safely.
//
// CLayerPointerState: what one picture layer remembers between frames
// (hovered, the drag in progress) and the interaction step it runs in the
// update pass.

#include <cstdint>
#include <functional>
#include <vector>

#include "layers/geometry.h"
#include "layers/layer.h"

namespace velmora {

// The pointer as the layers see it in one frame.
struct CPointerSample {
  // Game coordinates of the centre of the window pixel under the pointer
  // (what the hit test maps through a layer's inverse matrix).
  TPointF hit{-1.0f, -1.0f};
  // The pointer in game coordinates (what drags follow).
  TPointF game{-1.0f, -1.0f};
  bool decide = false;     // the left button decided in this frame
  bool down = false;       // the left button is held
  bool down_edge = false;  // the left button went down in this frame
};

class CLayerInteraction {
 public:
  using Sampler = std::function<CPointerSample()>;

  // Without a sampler the pointer is nowhere and no button is held.
  void SetSampler(Sampler sampler) {
    m_sampler = std::move(sampler);
    m_sampled = false;
  }
  // The frame's sample, read on first use in each update pass (and once
  // after it).
  const CPointerSample& Pointer();

  // Update pass bracket: the pointer is read afresh for the pass; handlers
  // fired in between are held and run, in firing order, by EndPass, which
  // then clears the per-frame marks. A read after the pass (a drag started
  // by the script) reads the pointer again too.
  void BeginPass() {
    m_in_pass = true;
    m_sampled = false;
  }
  void EndPass();
  // Runs the handler now, or at the end of the running update pass.
  void Fire(const LayerEventHandler& handler);

  // For a non-penetrating handler of kind 0 (click) or 1 (rollover): true
  // and the mark set when no such handler fired yet in this frame.
  bool Claim(int32_t kind);
  void ClearMarks();

 private:
  Sampler m_sampler;
  CPointerSample m_sample;
  bool m_sampled = false;
  bool m_in_pass = false;
  bool m_click_fired = false;
  bool m_rollover_fired = false;
  std::vector<LayerEventHandler> m_pending;
};

class CLayerPointerState {
 public:
  // Whether the step has anything to do: the layer is draggable or one of
  // its click, rollover and rollout handlers is set and enabled.
  static bool Wants(const ILayer& layer);
  static bool IsActive(const ILayer& layer, int32_t kind);

  // The interaction step with the hit test's answer; moves the layer while
  // it is dragged. Answers whether it moved.
  bool Step(ILayer& layer, CLayerInteraction& interaction, bool hit);
  // A drag starts at the pointer (nothing unless the layer is draggable).
  void BeginDrag(ILayer& layer, CLayerInteraction& interaction);

  bool IsHovered() const { return m_hovered; }
  bool IsDragging() const { return m_dragging; }

 private:
  static void FireKind(const ILayer& layer, CLayerInteraction& interaction, int32_t kind);

  bool m_hovered = false;
  bool m_dragging = false;
  TPointF m_drag_start{-1.0f, -1.0f};
  TPointF m_drag_origin;
};

}  // namespace velmora
