/*
 * Implements the state and per-frame logic shared by display objects. Setters record what changed
 * as bits in m_dirty. Traverse merges those bits with any change of the parent matrix into
 * change_bits for OnUpdate or OnRender, and marks in m_consumed the bits that pass acted on.
 * CommitDirty must follow each pass: it clears only the consumed bits, so whatever a pass skipped
 * (a hidden object, a nearly transparent one, a non-positive scale) stays pending for a later
 * frame. Bounds and outlines use the same local transform as the world matrix.
 */
#include "layers/display_object.h"

#include <cmath>

namespace velmora {

std::shared_ptr<IDisplayObject> CDisplayObject::Clone(bool copy_state) const {
  auto clone = std::make_shared<CDisplayObject>();
  // Without copy_state the clone keeps the defaults, including m_dirty = kDirtyNew, so its first
  // pass recomputes the matrix and redraws.
  if (copy_state) clone->CopyDisplayState(*this);
  return clone;
}

void CDisplayObject::CopyDisplayState(const CDisplayObject& other) {
  m_left = other.m_left;
  m_top = other.m_top;
  m_alpha = other.m_alpha;
  m_anchorx = other.m_anchorx;
  m_anchory = other.m_anchory;
  m_xscale = other.m_xscale;
  m_yscale = other.m_yscale;
  m_rotate = other.m_rotate;
  m_reversex = other.m_reversex;
  m_reversey = other.m_reversey;
  m_clip = other.m_clip;
  m_layermode = other.m_layermode;
  m_negative = other.m_negative;
  m_grayscale = other.m_grayscale;
  m_colormultiply = other.m_colormultiply;
  m_visible = other.m_visible;
  m_dirty = other.m_dirty;
  m_consumed = other.m_consumed;
  m_world_matrix = other.m_world_matrix;
  m_parent_matrix = other.m_parent_matrix;
}

void CDisplayObject::Update(const CMatrix2D& parent_matrix, float parent_alpha) {
  Traverse(parent_matrix, parent_alpha, false);
}

void CDisplayObject::Render(const CMatrix2D& parent_matrix, float parent_alpha) {
  Traverse(parent_matrix, parent_alpha, true);
}

uint32_t CDisplayObject::GetDirty() {
  // A hidden object draws nothing, so only its visibility change asks for
  // a frame; the rest stays pending and takes effect once it is shown.
  if (!m_visible) return m_dirty & kDirtyVisible;
  // Only the pixels bit is masked out, so a pending 0x04 alone gives 0 at alpha 0, while 0x05 is
  // still returned whole.
  if (m_alpha == 0 && (m_dirty & ~static_cast<uint32_t>(kDirtyPixels)) == 0) return 0;
  return m_dirty;
}

// --- setters ------------------------------------------------------------------

namespace {

template <typename T>
bool Store(T& field, T value) {
  // Because equality decides, setting the value already stored marks nothing and costs no frame.
  if (field == value) return false;
  field = value;
  return true;
}

}  // namespace

void CDisplayObject::SetLeft(float v) {
  if (Store(m_left, v)) m_dirty |= kDirtyMatrix;
}
void CDisplayObject::SetTop(float v) {
  if (Store(m_top, v)) m_dirty |= kDirtyMatrix;
}
void CDisplayObject::SetAlpha(float v) {
  if (Store(m_alpha, v)) m_dirty |= kDirtyAlpha;
}
void CDisplayObject::SetAnchorX(float v) {
  if (Store(m_anchorx, v)) m_dirty |= kDirtyMatrix;
}
void CDisplayObject::SetAnchorY(float v) {
  if (Store(m_anchory, v)) m_dirty |= kDirtyMatrix;
}
void CDisplayObject::SetXScale(float v) {
  if (Store(m_xscale, v)) m_dirty |= kDirtyMatrix | kDirtyPixels;
}
void CDisplayObject::SetYScale(float v) {
  if (Store(m_yscale, v)) m_dirty |= kDirtyMatrix | kDirtyPixels;
}
void CDisplayObject::SetRotate(float v) {
  // Whole turns come off by integer division of the truncated value.
  const double whole = std::trunc(static_cast<double>(v));
  // Example: 725.9 truncates to 725, and 725 / 360 truncates to 2 turns, leaving about 5.9. A
  // value of -10.5 gives 0 turns and stays -10.5, so negative angles keep their sign.
  const double turns = std::trunc(whole / 360.0);
  const float wrapped = static_cast<float>(static_cast<double>(v) - turns * 360.0);
  if (Store(m_rotate, wrapped)) m_dirty |= kDirtyMatrix | kDirtyPixels;
}
void CDisplayObject::SetReverseX(bool v) {
  if (Store(m_reversex, v)) m_dirty |= kDirtyMatrix | kDirtyPixels;
}
void CDisplayObject::SetReverseY(bool v) {
  if (Store(m_reversey, v)) m_dirty |= kDirtyMatrix | kDirtyPixels;
}
void CDisplayObject::SetClip(const TRectF& v) {
  if (Store(m_clip, v)) m_dirty |= kDirtyPixels;
}
void CDisplayObject::SetLayerMode(int32_t v) {
  if (!Store(m_layermode, v)) return;
  m_dirty |= kDirtyMode;
  // Only a switch into the colour-key mode adds the mode-data bit; leaving it marks kDirtyMode
  // alone.
  if (v == kLayerModeColorKey) m_dirty |= kDirtyModeData;
}
void CDisplayObject::SetNegative(bool v) {
  if (Store(m_negative, v)) m_dirty |= kDirtyPixels;
}
void CDisplayObject::SetGrayscale(bool v) {
  if (Store(m_grayscale, v)) m_dirty |= kDirtyPixels;
}
void CDisplayObject::SetColorMultiply(uint32_t v) {
  if (Store(m_colormultiply, v)) m_dirty |= kDirtyPixels;
}
void CDisplayObject::SetVisible(bool v) {
  if (Store(m_visible, v)) m_dirty |= kDirtyVisible;
}

// --- matrices and passes ------------------------------------------------------

void CDisplayObject::ApplyLocalTransform(CMatrix2D& m) const {
  // The anchor is the pivot: a local point equal to the anchor maps to (left + anchorx, top +
  // anchory) whatever the rotation, scale or mirrors.
  m.Translate(m_left, m_top);
  m.Translate(m_anchorx, m_anchory);
  m.Rotate(m_rotate);
  m.Scale(m_xscale, m_yscale);
  if (m_reversex) {
    m.a = -m.a;
    m.c = -m.c;
    m.Snap();
  }
  if (m_reversey) {
    m.b = -m.b;
    m.d = -m.d;
    m.Snap();
  }
  m.Translate(-m_anchorx, -m_anchory);
}

void CDisplayObject::RecomputeWorldMatrix() {
  // This starts from the stored parent matrix, so Traverse must store a new parent matrix before
  // calling it.
  m_world_matrix = m_parent_matrix;
  ApplyLocalTransform(m_world_matrix);
  // The matrix bit counts as handled here; a subclass that changes its transform later in the same
  // pass calls KeepPending so the commit does not drop the change.
  m_consumed |= kDirtyMatrix;
}

void CDisplayObject::Traverse(const CMatrix2D& parent_matrix, float parent_alpha,
                              bool render_pass) {
  // The test `!(x > 0)` also rejects NaN. Such an object is skipped entirely: its parent matrix is
  // not stored and nothing is consumed, so all its bits stay pending.
  if (!(m_xscale > 0) || !(m_yscale > 0)) return;
  uint32_t change_bits = m_dirty;
  if (parent_matrix.DiffersFrom(m_parent_matrix)) {
    change_bits |= kDirtyMatrix;
    // A change that only moves the parent needs a new matrix; a change in the linear part also
    // forces a redraw of the pixels.
    if (parent_matrix.LinearDiffersFrom(m_parent_matrix)) change_bits |= kDirtyPixels;
    m_parent_matrix = parent_matrix;
  }
  if (change_bits & kDirtyMatrix) RecomputeWorldMatrix();
  // The visibility bit is consumed even for a hidden object, so a hide is committed. The object's
  // other bits are not consumed and wait until it is shown again.
  m_consumed |= kDirtyVisible;
  if (!m_visible) return;
  const float alpha = m_alpha * parent_alpha;
  if (!render_pass) {
    OnUpdate(m_world_matrix, alpha, change_bits);
    return;
  }
  // Example: alpha 0.5 under a parent at 0.5 renders at 0.25. Below kMatrixEpsilon, OnRender is
  // skipped and the pixels bit stays pending, but the alpha and mode bits are still consumed.
  if (alpha >= kMatrixEpsilon) {
    OnRender(m_world_matrix, alpha, change_bits);
    m_consumed |= kDirtyPixels;
  }
  m_consumed |= kDirtyAlpha | kDirtyMode;
}

void CDisplayObject::OnUpdate(const CMatrix2D&, float, uint32_t) {}
void CDisplayObject::OnRender(const CMatrix2D&, float, uint32_t) {}

void CDisplayObject::CommitDirty() {
  // Bits set after the pass consumed them are cleared too, which is why KeepPending exists.
  m_dirty &= ~m_consumed;
  m_consumed = 0;
}

// --- bounds -------------------------------------------------------------------

void CDisplayObject::ExtendBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) {
  const float w = GetWidth();
  const float h = GetHeight();
  // The base class reports width and height 0, so only subclasses with a size add to bounds or
  // outlines.
  if (w == 0 || h == 0) return;
  CMatrix2D m = matrix;
  if (!skip_local) ApplyLocalTransform(m);
  // Edges are inclusive: a 100 x 50 object spans corners (0, 0) to (99, 49). Each Set* call below
  // moves one edge and keeps the opposite one by changing the size.
  const TPointF corners[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
  for (const TPointF& corner : corners) {
    const TPointF p = m.Apply(corner);
    if (p.x < rect.left) rect.SetLeft(p.x);
    if (p.x > rect.right) rect.SetRight(p.x);
    if (p.y < rect.top) rect.SetTop(p.y);
    if (p.y > rect.bottom) rect.SetBottom(p.y);
  }
}

void CDisplayObject::AppendOutline(std::vector<TOutline>& polygons, const CMatrix2D& matrix,
                                   bool skip_local) {
  const float w = GetWidth();
  const float h = GetHeight();
  if (w == 0 || h == 0) return;
  CMatrix2D m = matrix;
  if (!skip_local) ApplyLocalTransform(m);
  // TRectF(0, 0, w, h) gives right = w - 1, so the outline has the same inclusive corners as
  // ExtendBounds.
  const TRectF r(0, 0, w, h);
  polygons.push_back({m.Apply(r.left, r.top), m.Apply(r.right, r.top),
                      m.Apply(r.right, r.bottom), m.Apply(r.left, r.bottom)});
}

}  // namespace velmora
