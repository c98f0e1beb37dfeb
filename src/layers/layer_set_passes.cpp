// The layer set's passes: update and render of the displayed and edit
// pages, rendering through an off-screen image, and the change bits.
#include <algorithm>
#include <cmath>

#include "layers/layer_set.h"

namespace velmora {

namespace {

// The largest off-screen image a set renders through, per side.
constexpr int32_t kMaxIntermediateSide = 16384;

}  // namespace

// --- passes -------------------------------------------------------------------

void CLayerSet::Update(const CMatrix2D& parent_matrix, float parent_alpha) {
  // The displayed page receives the parent's matrix and opacity. m_drawing_edit_page is left as it
  // is, so any children pass reached from here reads the displayed map.
  Page().Update(parent_matrix, parent_alpha);
}

void CLayerSet::Render(const CMatrix2D& parent_matrix, float parent_alpha) {
  Page().Render(parent_matrix, parent_alpha);
}

void CLayerSet::UpdateEditPage(const CMatrix2D& matrix, float alpha) {
  // The flag is saved and restored rather than reset to false. Children passes reached through the
  // edit page then read the edit maps, and on return a caller that was itself on its edit side
  // stays there.
  const bool was = m_drawing_edit_page;
  m_drawing_edit_page = true;
  m_pages[m_edit_page]->Update(matrix, alpha);
  m_drawing_edit_page = was;
}

void CLayerSet::RenderEditPage(const CMatrix2D& matrix, float alpha) {
  const bool was = m_drawing_edit_page;
  m_drawing_edit_page = true;
  m_pages[m_edit_page]->Render(matrix, alpha);
  m_drawing_edit_page = was;
}

void CLayerSet::UpdateChildren(const CMatrix2D& matrix, float alpha) {
  const bool edit = m_drawing_edit_page;
  // With an off-screen image, a change among this side's children sets the side's redraw mark in
  // m_set_flags. The mark stays until RenderIntermediate rebuilds that image.
  if (m_intermediate[0]) {
    if (ChildrenChanged(edit)) m_set_flags |= edit ? kRedrawEdit : kRedrawDisplayed;
    // Slot 1 shares slot 0's layer until RenderIntermediate gives the edit side a layer of its
    // own.
    m_intermediate[edit ? 1 : 0]->Update(matrix, alpha);
  }
  const ChildMap& children = edit ? GetEditChildren() : GetDisplayedChildren();
  // Children are visited from the last name to the first, which is top-most first and the reverse
  // of the drawing order.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    // On the edit side, child sets are walked through their edit pages so their edits show too.
    // Other children, and every child on the displayed side, use their displayed Update.
    CLayerSet* set = edit ? it->second->AsLayerSet() : nullptr;
    if (set) {
      set->UpdateEditPage(matrix, alpha);
    } else {
      it->second->Update(matrix, alpha);
    }
  }
}

void CLayerSet::RenderChildren(const CMatrix2D& matrix, float alpha) {
  // With an off-screen image, the children are drawn into it and the image is drawn in their
  // place, so the loop below is skipped.
  if (m_intermediate[0]) {
    RenderIntermediate(matrix, alpha);
    return;
  }
  const bool edit = m_drawing_edit_page;
  // Ascending names give the drawing order: a later name is drawn after an earlier one and so
  // lands on top.
  for (const auto& [name, child] : edit ? GetEditChildren() : GetDisplayedChildren()) {
    CLayerSet* set = edit ? child->AsLayerSet() : nullptr;
    if (set) {
      set->RenderEditPage(matrix, alpha);
    } else {
      child->Render(matrix, alpha);
    }
  }
}

void CLayerSet::RenderIntermediate(const CMatrix2D& matrix, float alpha) {
  const bool edit = m_drawing_edit_page;
  // For example, the edit side uses kRedrawEdit (2) and the displayed side uses kRedrawDisplayed
  // (1).
  const uint32_t redraw_mark = edit ? kRedrawEdit : kRedrawDisplayed;
  if (edit && m_intermediate[1] == m_intermediate[0]) {
    // The edit side is drawn while the displayed side is still shown (a
    // transition): it gets an image of its own, so that the old picture
    // stays as it was until the commit.
    LayerPtr own = m_factory->CreateLayer();
    // Without a layer nothing is drawn this frame, and slot 1 stays shared, so the next edit
    // render tries again.
    if (!own) return;
    m_intermediate[1] = std::move(own);
    // The new layer has no surface yet, so the mark forces the rebuild below.
    m_set_flags |= kRedrawEdit;
  }
  const LayerPtr& layer = m_intermediate[edit ? 1 : 0];
  IDisplayObject& page = *m_pages[edit ? m_edit_page : m_displayed_page];
  // A rebuild happens when the side is marked, the page's pixels are dirty, the image layer
  // reports a change, or a child changed. Otherwise the previous image is drawn again with the new
  // matrix and opacity.
  const bool rebuild = (m_set_flags & redraw_mark) || (page.GetDirty() & kDirtyPixels) ||
                       layer->GetDirty() != 0 || ChildrenChanged(edit);
  if (rebuild) {
    m_set_flags &= ~redraw_mark;
    float origin_x = 0;
    float origin_y = 0;
    double width = 0;
    double height = 0;
    const TRectF clip = page.GetClip();
    // The size comes from the mask's exact size at origin (0,0), else from the clip rectangle,
    // else from the children's bounds.
    if (m_intermediate_mask) {
      width = m_intermediate_mask->GetWidth();
      height = m_intermediate_mask->GetHeight();
    } else if (clip.width > 0 && clip.height > 0) {
      origin_x = clip.left;
      origin_y = clip.top;
      // For example, a clip of left 10.5, top 20, width 100.2 and height 50 gives origin (10.5,
      // 20) and a size of 101 by 50.
      width = std::ceil(clip.width);
      height = std::ceil(clip.height);
    } else {
      TRectF bounds;
      // The bounds are taken in the set's own space. For example, left -3.5 and right 96.2 give
      // origin_x -4 and width 97 - (-4) + 1 = 102.
      ExtendChildrenBounds(bounds, CMatrix2D());
      origin_x = std::floor(bounds.left);
      origin_y = std::floor(bounds.top);
      width = std::ceil(bounds.right) - origin_x + 1;
      height = std::ceil(bounds.bottom) - origin_y + 1;
    }
    // The test is written in negated form so that a NaN size is rejected as well.
    if (!(width >= 1 && height >= 1 && width <= kMaxIntermediateSide &&
          height <= kMaxIntermediateSide)) {
      return;  // nothing to draw, or a size no render target can have
    }
    const auto w = static_cast<int32_t>(width);
    const auto h = static_cast<int32_t>(height);
    SurfacePtr surface = layer->GetSurface();
    if (surface) {
      // With a mask, the surface must match the mask's size exactly. Otherwise a larger surface
      // from an earlier frame is reused. A change of format always forces a new surface.
      const bool fits = m_intermediate_mask
                            ? (surface->GetWidth() == w && surface->GetHeight() == h)
                            : (surface->GetWidth() >= w && surface->GetHeight() >= h);
      if (!fits || surface->GetFormat() != m_intermediate_mode) surface.reset();
    }
    if (!surface) {
      surface = m_factory->CreateSurface();
      if (!surface || surface->Create(w, h, m_intermediate_mode, kSurfaceRenderTarget)) return;
    }
    // The caller's render target is saved here and restored after drawing.
    SurfacePtr previous = m_factory->GetRenderTarget();
    m_factory->SetRenderTarget(surface);
    m_factory->ClearTarget();
    CMatrix2D offset;
    // The offset moves the image's origin to pixel (0,0). Children are drawn at opacity 1 because
    // the set's opacity is applied once, when the finished image is rendered with `alpha`.
    offset.Translate(-origin_x, -origin_y);
    for (const auto& [name, child] : edit ? GetEditChildren() : GetDisplayedChildren()) {
      CLayerSet* set = edit ? child->AsLayerSet() : nullptr;
      if (set) {
        set->RenderEditPage(offset, 1.0f);
      } else {
        child->Render(offset, 1.0f);
      }
    }
    m_factory->SetRenderTarget(std::move(previous));
    // The image is placed back at the origin and takes the page's blend and color settings, so
    // those apply once to the composed picture.
    layer->SetSurface(surface);
    layer->SetLeft(origin_x);
    layer->SetTop(origin_y);
    // The clip is given in image coordinates, because the image starts at the clip's top-left
    // corner.
    layer->SetClip(clip.width > 0 && clip.height > 0 ? TRectF(0, 0, clip.width, clip.height)
                                                     : TRectF());
    layer->SetMask(m_intermediate_mask);
    layer->SetLayerMode(page.GetLayerMode());
    layer->SetNegative(page.GetNegative());
    layer->SetGrayscale(page.GetGrayscale());
    layer->SetColorMultiply(page.GetColorMultiply());
  }
  layer->Render(matrix, alpha);
}

void CLayerSet::CommitDirty() {
  // A page shared by both sides is committed only once.
  if (m_pages[0]) m_pages[0]->CommitDirty();
  if (m_pages[1] && m_pages[1] != m_pages[0]) m_pages[1]->CommitDirty();
  // Only containers have children and off-screen images.
  if (m_kind != kLayerContainer) return;
  for (const auto& [name, child] : m_children[m_displayed_children]) child->CommitDirty();
  // The edit map is walked separately only when it is its own copy.
  if (m_edit_children != m_displayed_children) {
    for (const auto& [name, child] : m_children[m_edit_children]) child->CommitDirty();
  }
  for (const LayerPtr& layer : m_intermediate) {
    if (layer) layer->CommitDirty();
  }
}

bool CLayerSet::ChildrenChanged(bool edit_side) {
  // Non-container sets have no children and always answer false.
  if (m_kind != kLayerContainer) return false;
  auto changed = [edit_side](const ChildMap& children) {
    for (const auto& [name, child] : children) {
      if (child->GetDirty() != 0) return true;
      CLayerSet* set = child->AsLayerSet();
      if (set == nullptr) continue;
      // A hidden set hides its subtree: what changes inside is drawn when
      // it is shown again (on the edit side its edit page may show it).
      const bool shown =
          child->GetVisible() || (edit_side && set->GetEditProperties()->GetVisible());
      if (shown && set->ChildrenChanged(edit_side)) return true;
    }
    return false;
  };
  // The edit map is checked only when it is a separate copy. The displayed map is checked on both
  // sides.
  if (edit_side && m_edit_children != m_displayed_children && changed(GetEditChildren())) {
    return true;
  }
  return changed(GetDisplayedChildren());
}

}  // namespace velmora
