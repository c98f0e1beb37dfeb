// The layer set's picture operations: what a set of kind picture passes on
// to the picture layers of its pages, and what it answers from the displayed
// one.
#include "layers/layer_set.h"

namespace velmora {

// --- picture operations -------------------------------------------------------

template <typename F>
void CLayerSet::ForEachPicture(F&& f) {
  // Only picture sets forward anything. Both pages' pictures receive the call, and a picture
  // shared by both pages receives it once, so these setters change both sides at once.
  if (m_kind != kLayerPicture) return;
  if (m_contents[0]) f(*m_contents[0]);
  if (m_contents[1] && m_contents[1] != m_contents[0]) f(*m_contents[1]);
}

SurfacePtr CLayerSet::GetSurface() const {
  // A picture set answers from the displayed picture. A container answers with the displayed
  // side's off-screen image, if it has one. Any other set answers nullptr.
  if (m_kind == kLayerPicture) return DisplayedPicture()->GetSurface();
  if (m_kind == kLayerContainer && m_intermediate[0]) return m_intermediate[0]->GetSurface();
  return nullptr;
}

SurfacePtr CLayerSet::GetMask() const {
  if (m_kind == kLayerPicture) return DisplayedPicture()->GetMask();
  // A container answers with the mask its off-screen image is drawn through.
  if (m_kind == kLayerContainer) return m_intermediate_mask;
  return nullptr;
}

uint32_t CLayerSet::GetColorKey() const {
  return m_kind == kLayerPicture ? DisplayedPicture()->GetColorKey() : 0;
}

std::pair<int32_t, int32_t> CLayerSet::GetMaskParams() const {
  // Sets that are not pictures answer {-1, 0}.
  return m_kind == kLayerPicture ? DisplayedPicture()->GetMaskParams() : std::pair{-1, 0};
}

int32_t CLayerSet::GetClickableThreshold() const {
  return m_kind == kLayerPicture ? DisplayedPicture()->GetClickableThreshold() : 0;
}

bool CLayerSet::GetDraggable() const {
  // The getters read the displayed page's picture only.
  return m_kind == kLayerPicture && DisplayedPicture()->GetDraggable();
}

TRectF CLayerSet::GetDragArea() const {
  return m_kind == kLayerPicture ? DisplayedPicture()->GetDragArea() : TRectF();
}

LayerEventHandler CLayerSet::GetHandler(int32_t kind) const {
  return m_kind == kLayerPicture ? DisplayedPicture()->GetHandler(kind) : LayerEventHandler();
}

bool CLayerSet::GetHandlerEnabled(int32_t kind) const {
  return m_kind == kLayerPicture && DisplayedPicture()->GetHandlerEnabled(kind);
}

void CLayerSet::SetSurface(SurfacePtr surface) {
  ForEachPicture([&](ILayer& layer) { layer.SetSurface(surface); });
}

void CLayerSet::SetMask(SurfacePtr surface) {
  // A container's mask also fixes the size of its off-screen image. Both sides are therefore
  // marked for a redraw, and the displayed page's pixels are marked dirty.
  if (m_kind == kLayerContainer) {
    m_intermediate_mask = std::move(surface);
    m_set_flags |= kRedrawDisplayed | kRedrawEdit;
    AddDirty(kDirtyPixels);
    return;
  }
  ForEachPicture([&](ILayer& layer) { layer.SetMask(surface); });
}

void CLayerSet::SetColorKey(uint32_t rgb) {
  ForEachPicture([&](ILayer& layer) { layer.SetColorKey(rgb); });
}

void CLayerSet::SetMaskParams(int32_t vague, int32_t position) {
  ForEachPicture([&](ILayer& layer) { layer.SetMaskParams(vague, position); });
}

void CLayerSet::SetClickableThreshold(int32_t value) {
  ForEachPicture([&](ILayer& layer) { layer.SetClickableThreshold(value); });
}

void CLayerSet::SetDraggable(bool on) {
  ForEachPicture([&](ILayer& layer) { layer.SetDraggable(on); });
}

void CLayerSet::SetDragArea(const TRectF& area) {
  ForEachPicture([&](ILayer& layer) { layer.SetDragArea(area); });
}

void CLayerSet::SetHandler(int32_t kind, LayerEventHandler handler) {
  ForEachPicture([&](ILayer& layer) { layer.SetHandler(kind, handler); });
}

void CLayerSet::SetHandlerEnabled(int32_t kind, bool on) {
  // A container passes the switch to every child of both maps. A child present in both maps is
  // called twice with the same value.
  if (m_kind == kLayerContainer) {
    for (const auto& [name, child] : m_children[m_displayed_children]) {
      child->SetHandlerEnabled(kind, on);
    }
    if (m_edit_children != m_displayed_children) {
      for (const auto& [name, child] : m_children[m_edit_children]) {
        child->SetHandlerEnabled(kind, on);
      }
    }
    return;
  }
  ForEachPicture([&](ILayer& layer) { layer.SetHandlerEnabled(kind, on); });
}

void CLayerSet::BeginDrag() {
  // Only picture sets start a drag, and they do so on the displayed picture.
  if (m_kind == kLayerPicture) DisplayedPicture()->BeginDrag();
}

}  // namespace velmora
