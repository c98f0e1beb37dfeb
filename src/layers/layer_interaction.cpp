/*
 * Drives pointer events for picture layers during the update pass. CLayerInteraction samples the
 * pointer lazily, once per pass, and queues the handlers fired between BeginPass and EndPass to
 * run them afterwards. It also holds the click and rollover marks. Each layer's CLayerPointerState
 * turns its hit result and that sample into click, rollover, rollout and drag events, and moves
 * the layer while it is dragged.
 */
#include "layers/layer_interaction.h"

#include <algorithm>
#include <utility>

namespace velmora {

// --- CLayerInteraction --------------------------------------------------------

const CPointerSample& CLayerInteraction::Pointer() {
  if (!m_sampled) {
    m_sample = m_sampler ? m_sampler() : CPointerSample();
    m_sampled = true;
  }
  return m_sample;
}

void CLayerInteraction::EndPass() {
  m_in_pass = false;
  // A handler run here fires at once if it fires others (nothing is left
  // pending after the loop).
  std::vector<LayerEventHandler> pending;
  // Swapping the queue out first lets a handler fire more handlers without growing the vector
  // being iterated; since m_in_pass is already false, those run at once.
  pending.swap(m_pending);
  for (const LayerEventHandler& handler : pending) {
    if (handler) handler();
  }
  ClearMarks();
  // The next Pointer call samples again, even outside a pass.
  m_sampled = false;
}

void CLayerInteraction::Fire(const LayerEventHandler& handler) {
  if (!handler) return;
  if (m_in_pass) {
    m_pending.push_back(handler);
  } else {
    handler();
  }
}

bool CLayerInteraction::Claim(int32_t kind) {
  bool* mark = kind == kLayerEventClick      ? &m_click_fired
               : kind == kLayerEventRollover ? &m_rollover_fired
                                             : nullptr;
  // Kinds other than click and rollover are never limited to one per frame.
  if (mark == nullptr) return true;
  if (*mark) return false;
  *mark = true;
  return true;
}

void CLayerInteraction::ClearMarks() {
  m_click_fired = false;
  m_rollover_fired = false;
}

// --- CLayerPointerState -------------------------------------------------------

bool CLayerPointerState::IsActive(const ILayer& layer, int32_t kind) {
  return layer.GetHandlerEnabled(kind) && static_cast<bool>(layer.GetHandler(kind));
}

bool CLayerPointerState::Wants(const ILayer& layer) {
  return layer.GetDraggable() || IsActive(layer, kLayerEventClick) ||
         IsActive(layer, kLayerEventRollover) || IsActive(layer, kLayerEventRollout);
}

void CLayerPointerState::FireKind(const ILayer& layer, CLayerInteraction& interaction,
                                  int32_t kind) {
  if (layer.GetHandlerEnabled(kind)) interaction.Fire(layer.GetHandler(kind));
}

bool CLayerPointerState::Step(ILayer& layer, CLayerInteraction& interaction, bool hit) {
  const CPointerSample& pointer = interaction.Pointer();
  const bool draggable = layer.GetDraggable();
  // A click needs a hit in the frame the button decides, and it never fires on a draggable layer.
  if (hit && !draggable && pointer.decide) FireKind(layer, interaction, kLayerEventClick);
  // Rollover and rollout fire only on the step where the hit result changes from the previous
  // step.
  if (hit && !m_hovered) FireKind(layer, interaction, kLayerEventRollover);
  if (!hit && m_hovered) FireKind(layer, interaction, kLayerEventRollout);
  bool moved = false;
  if (draggable) {
    if (m_dragging) {
      // The new position is the origin plus the pointer's travel: origin (100, 50), start (10, 10)
      // and pointer (30, 5) give (120, 45).
      float x = m_drag_origin.x + (pointer.game.x - m_drag_start.x);
      float y = m_drag_origin.y + (pointer.game.y - m_drag_start.y);
      const TRectF area = layer.GetDragArea();
      // The area's corners are (left, top) and (right, bottom); all four
      // zero means no bounds. Lower bounds first, so an area given with its
      // corners swapped pins the layer to the right and bottom edges.
      if (area.left != 0 || area.top != 0 || area.right != 0 || area.bottom != 0) {
        x = std::max(x, area.left);
        y = std::max(y, area.top);
        x = std::min(x, area.right);
        y = std::min(y, area.bottom);
      }
      // This is compared before the setters run, so the answer reflects a real change of position.
      moved = x != layer.GetLeft() || y != layer.GetTop();
      layer.SetLeft(x);
      layer.SetTop(y);
      if (!pointer.down) {
        m_dragging = false;
        m_drag_start = TPointF(-1.0f, -1.0f);
        FireKind(layer, interaction, kLayerEventDragOut);
      } else {
        FireKind(layer, interaction, kLayerEventDrag);
      }
    } else if (hit && pointer.down_edge) {
      // The drag begins in this frame, but the layer first moves on the next step.
      BeginDrag(layer, interaction);
    }
  }
  m_hovered = hit;
  return moved;
}

void CLayerPointerState::BeginDrag(ILayer& layer, CLayerInteraction& interaction) {
  if (!layer.GetDraggable()) return;
  // DragIn fires before the origin is read, so a handler that runs at once (outside a pass) and
  // moves the layer shifts the origin too.
  FireKind(layer, interaction, kLayerEventDragIn);
  const CPointerSample& pointer = interaction.Pointer();
  m_dragging = true;
  m_drag_start = pointer.game;
  m_drag_origin = TPointF(layer.GetLeft(), layer.GetTop());
}

}  // namespace velmora
