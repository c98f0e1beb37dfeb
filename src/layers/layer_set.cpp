/*
 * Keeps a layer set with a displayed side and an edit side. There are two page slots, each holding
 * the display object drawn for the set plus, for pictures, its ILayer view, and two child maps; a
 * displayed index and an edit index select among them. On the first change, an edit copies the
 * displayed slot into the other one (MakeBackPage, SetChild), unless the set is direct. Commit
 * recurses through the edit children, makes the edit slots the displayed ones and frees the old
 * ones. A container's page is a CPropertyHolder that forwards update, render, bounds and outlines
 * back to the set's children, and m_drawing_edit_page tells those walks which side to use.
 */
#include "layers/layer_set.h"

#include <cmath>
#include <utility>

namespace velmora {

CPathSplit SplitLayerPath(std::string_view path) {
  const size_t dot = path.find('.');
  // For "a.b.c" the head is "a" and the rest is "b.c"; a path without a dot has no rest.
  if (dot == std::string_view::npos) return {path, {}, false};
  return {path.substr(0, dot), path.substr(dot + 1), true};
}

bool IsValidLayerPath(std::string_view path) {
  if (path.empty()) return false;
  size_t start = 0;
  while (true) {
    const size_t dot = path.find('.', start);
    const size_t end = dot == std::string_view::npos ? path.size() : dot;
    // An empty segment, as in ".a", "a..b" or "a.", makes the path invalid.
    if (end == start) return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

// --- the property holder ------------------------------------------------------

std::shared_ptr<IDisplayObject> CLayerSet::CPropertyHolder::Clone(bool copy_state) const {
  // The clone points to the same set, so it draws that set's children.
  auto clone = std::make_shared<CPropertyHolder>(m_set);
  if (copy_state) clone->CopyDisplayState(*this);
  return clone;
}

// The third argument is unused; the set's children get the holder's matrix and alpha.
void CLayerSet::CPropertyHolder::OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  m_set->UpdateChildren(world_matrix, alpha);
}

void CLayerSet::CPropertyHolder::OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  m_set->RenderChildren(world_matrix, alpha);
}

void CLayerSet::CPropertyHolder::ExtendBounds(TRectF& rect, const CMatrix2D& matrix,
                                              bool skip_local) {
  CMatrix2D m = matrix;
  // When skip_local is true, the caller's matrix already includes this holder's own transform.
  if (!skip_local) ApplyLocalTransform(m);
  m_set->ExtendChildrenBounds(rect, m);
}

void CLayerSet::CPropertyHolder::AppendOutline(std::vector<TOutline>& polygons,
                                               const CMatrix2D& matrix, bool skip_local) {
  CMatrix2D m = matrix;
  if (!skip_local) ApplyLocalTransform(m);
  m_set->AppendChildrenOutlines(polygons, m);
}

// --- construction -------------------------------------------------------------

CLayerSet::CLayerSet(std::shared_ptr<ILayerFactory> factory, std::shared_ptr<IImageSource> source)
    : m_factory(std::move(factory)), m_source(std::move(source)) {
  // Only slot 0 gets a page here; slot 1 stays empty until an edit copies into it.
  m_pages[0] = std::make_shared<CPropertyHolder>(this);
}

CLayerSet::CLayerSet(std::shared_ptr<ILayerFactory> factory, std::shared_ptr<IImageSource> source,
                     DisplayObjectPtr object, bool picture)
    : m_factory(std::move(factory)), m_source(std::move(source)) {
  if (!object) object = std::make_shared<CDisplayObject>();
  // The set becomes a picture only when `picture` is asked for and the object really is an ILayer;
  // otherwise it wraps the object and has no ILayer view.
  LayerPtr layer = picture ? std::dynamic_pointer_cast<ILayer>(object) : nullptr;
  m_kind = layer ? kLayerPicture : kLayerWrapper;
  m_contents[0] = std::move(layer);
  m_pages[0] = std::move(object);
}

CLayerSet::~CLayerSet() = default;

std::shared_ptr<CLayerSet> CLayerSet::MakeEmpty() const {
  return std::make_shared<CLayerSet>(m_factory, m_source);
}

std::shared_ptr<IDisplayObject> CLayerSet::Clone(bool copy_state) const {
  std::shared_ptr<CLayerSet> clone = MakeEmpty();
  if (copy_state) clone->CopySetState(*this);
  return clone;
}

void CLayerSet::CopySetState(const CLayerSet& other) {
  m_kind = other.m_kind;
  for (int i = 0; i < 2; ++i) {
    m_pages[i].reset();
    m_contents[i].reset();
    if (!other.m_pages[i]) continue;
    // Slots that share one page in `other` stay shared in the copy.
    if (i == 1 && other.m_pages[1] == other.m_pages[0]) {
      m_pages[1] = m_pages[0];
      m_contents[1] = m_contents[0];
      continue;
    }
    // Container pages are rebuilt as holders bound to this set, because a cloned holder would
    // still point at `other`.
    if (m_kind == kLayerContainer) {
      auto holder = std::make_shared<CPropertyHolder>(this);
      if (auto* from = dynamic_cast<const CDisplayObject*>(other.m_pages[i].get())) {
        holder->CopyDisplayState(*from);
      }
      m_pages[i] = std::move(holder);
    } else {
      m_pages[i] = other.m_pages[i]->Clone(true);
      if (m_kind == kLayerPicture) m_contents[i] = std::dynamic_pointer_cast<ILayer>(m_pages[i]);
    }
  }
  // The child maps are assigned from `other`'s maps rather than cloned child by child.
  m_children = other.m_children;
  m_displayed_page = other.m_displayed_page;
  m_edit_page = other.m_edit_page;
  m_displayed_children = other.m_displayed_children;
  m_edit_children = other.m_edit_children;
  m_intermediate_mode = other.m_intermediate_mode;
  m_intermediate_mask = other.m_intermediate_mask;
  // The off-screen layers are not copied. A fresh one is made through this set's factory when
  // `other` has intermediate rendering on, and m_kind is set above so the container check passes.
  if (other.GetIntermediateRender()) SetIntermediateRender(true);
}

// --- bounds -------------------------------------------------------------------

void CLayerSet::ExtendBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) {
  Page().ExtendBounds(rect, matrix, skip_local);
}

void CLayerSet::AppendOutline(std::vector<TOutline>& polygons, const CMatrix2D& matrix,
                              bool skip_local) {
  Page().AppendOutline(polygons, matrix, skip_local);
}

void CLayerSet::ExtendEditBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) {
  // The flag is saved and restored so that nested sets, and a call made inside an edit walk,
  // return to the side they were drawing.
  const bool was = m_drawing_edit_page;
  m_drawing_edit_page = true;
  m_pages[m_edit_page]->ExtendBounds(rect, matrix, skip_local);
  m_drawing_edit_page = was;
}

void CLayerSet::AppendEditOutline(std::vector<TOutline>& polygons, const CMatrix2D& matrix,
                                  bool skip_local) {
  const bool was = m_drawing_edit_page;
  m_drawing_edit_page = true;
  m_pages[m_edit_page]->AppendOutline(polygons, matrix, skip_local);
  m_drawing_edit_page = was;
}

void CLayerSet::ExtendChildrenBounds(TRectF& rect, const CMatrix2D& matrix) {
  const bool edit = m_drawing_edit_page;
  for (const auto& [name, child] : edit ? GetEditChildren() : GetDisplayedChildren()) {
    // On the edit side, a child set contributes its edit page. Other children, and every child on
    // the displayed side, use their ordinary bounds.
    CLayerSet* set = edit ? child->AsLayerSet() : nullptr;
    if (set) {
      set->ExtendEditBounds(rect, matrix, false);
    } else {
      child->ExtendBounds(rect, matrix, false);
    }
  }
}

void CLayerSet::AppendChildrenOutlines(std::vector<TOutline>& polygons, const CMatrix2D& matrix) {
  const bool edit = m_drawing_edit_page;
  for (const auto& [name, child] : edit ? GetEditChildren() : GetDisplayedChildren()) {
    CLayerSet* set = edit ? child->AsLayerSet() : nullptr;
    if (set) {
      set->AppendEditOutline(polygons, matrix, false);
    } else {
      child->AppendOutline(polygons, matrix, false);
    }
  }
}

// --- pages and children -------------------------------------------------------

const DisplayObjectPtr& CLayerSet::MakeBackPage() {
  // A direct set edits its displayed page in place.
  if (IsDirect()) return m_pages[m_displayed_page];
  if (m_edit_page == m_displayed_page) {
    // This is the first edit since the last commit, so the displayed page is copied into the other
    // slot.
    const int32_t other = 1 - m_displayed_page;
    if (m_kind == kLayerPicture) {
      // A picture's copy serves as both its page and its ILayer view; if Clone does not give an
      // ILayer, the copy is null.
      LayerPtr copy = std::dynamic_pointer_cast<ILayer>(m_contents[m_displayed_page]->Clone(true));
      m_contents[other] = copy;
      m_pages[other] = std::move(copy);
    } else if (m_kind == kLayerContainer) {
      auto holder = std::make_shared<CPropertyHolder>(this);
      if (auto* from = dynamic_cast<const CDisplayObject*>(m_pages[m_displayed_page].get())) {
        holder->CopyDisplayState(*from);
      }
      m_pages[other] = std::move(holder);
    } else {
      m_pages[other] = m_pages[m_displayed_page]->Clone(true);
    }
    if (m_pages[other]) {
      m_edit_page = other;
    } else {
      m_contents[other].reset();  // a picture that cannot be copied: edit in place
    }
  }
  return m_pages[m_edit_page];
}

LayerPtr CLayerSet::FindChild(std::string_view path) const {
  const CPathSplit split = SplitLayerPath(path);
  // The lookup uses the edit children, so a child that was set but not yet committed is found.
  const ChildMap& children = GetEditChildren();
  auto it = children.find(std::string(split.head));
  if (it == children.end()) return nullptr;
  if (!split.has_rest) return it->second;
  CLayerSet* set = it->second->AsLayerSet();
  // Only containers are descended into; a dotted path through a picture or a wrapper finds
  // nothing.
  if (set == nullptr || set->GetKind() != kLayerContainer) return nullptr;
  return set->FindChild(split.rest);
}

void CLayerSet::SetChild(std::string_view path, LayerPtr layer) {
  if (!IsValidLayerPath(path)) return;
  const CPathSplit split = SplitLayerPath(path);
  std::string head(split.head);
  auto edit_map = [this]() -> ChildMap& {
    if (IsDirect()) {
      AddDirty(kDirtyPixels);
      return m_children[m_edit_children];
    }
    // Copy-on-write: the displayed map is copied once into the other slot, and further edits
    // before Commit go to that copy.
    if (m_edit_children == m_displayed_children) {
      const int32_t other = 1 - m_displayed_children;
      m_children[other] = m_children[m_displayed_children];
      m_edit_children = other;
    }
    return m_children[m_edit_children];
  };
  if (split.has_rest) {
    const ChildMap& children = GetEditChildren();
    auto it = children.find(head);
    CLayerSet* set = nullptr;
    if (it == children.end()) {
      // Removing below a missing container does nothing and creates nothing.
      if (!layer) return;
      std::shared_ptr<CLayerSet> container = MakeEmpty();
      set = container.get();
      edit_map()[head] = std::move(container);
    } else {
      set = it->second->AsLayerSet();
      if (set == nullptr || set->GetKind() != kLayerContainer) return;
    }
    // The parent's map is copied only when a container is created here; an existing container
    // records the change in its own maps.
    set->SetChild(split.rest, std::move(layer));
  } else if (layer) {
    edit_map()[head] = std::move(layer);
  } else {
    // Removing an absent name returns before any copy is made.
    if (!GetEditChildren().contains(head)) return;
    edit_map().erase(head);
  }
  if (m_intermediate[0]) m_set_flags |= kRedrawEdit;
}

void CLayerSet::Commit() {
  // Children are committed first, walking the edit map that is about to become the displayed one.
  for (const auto& [name, child] : GetEditChildren()) {
    if (CLayerSet* set = child->AsLayerSet()) set->Commit();
  }
  if (m_displayed_page != m_edit_page) {
    m_pages[m_displayed_page].reset();
    m_contents[m_displayed_page].reset();
    m_displayed_page = m_edit_page;
  }
  if (m_displayed_children != m_edit_children) {
    m_children[m_displayed_children].clear();
    m_displayed_children = m_edit_children;
    // The displayed layers changed: the set reports a change so that a
    // stage drawing only on change draws the removal too.
    m_pages[m_displayed_page]->AddDirty(kDirtyPixels);
  }
  m_intermediate[0] = m_intermediate[1];
  // Either redraw flag collapses to kRedrawDisplayed alone: a kRedrawEdit set before the commit
  // becomes kRedrawDisplayed after it, and any other bits are dropped in that case.
  if (m_set_flags & (kRedrawDisplayed | kRedrawEdit)) m_set_flags = kRedrawDisplayed;
}

void CLayerSet::SetIntermediateRender(bool on) {
  if (m_kind != kLayerContainer) return;
  if (on && !m_intermediate[0]) {
    LayerPtr layer = m_factory ? m_factory->CreateLayer() : nullptr;
    // Without a factory, or without a layer from it, the call returns without marking anything
    // dirty.
    if (!layer) return;
    // Both sides start with the same off-screen layer.
    m_intermediate[0] = layer;
    m_intermediate[1] = std::move(layer);
    m_set_flags |= kRedrawDisplayed | kRedrawEdit;
  } else if (!on) {
    m_intermediate[0].reset();
    m_intermediate[1].reset();
    // Turning rendering off clears every set flag, not just the redraw ones.
    m_set_flags = 0;
  }
  AddDirty(kDirtyPixels);
}

void CLayerSet::SetIntermediateMode(int32_t format) {
  m_intermediate_mode = format;
  if (!m_intermediate[0]) return;
  // Both off-screen images are made again in the new format.
  for (const LayerPtr& layer : m_intermediate) layer->SetSurface(nullptr);
  // Both sides must redraw into their new surfaces.
  m_set_flags |= kRedrawDisplayed | kRedrawEdit;
  AddDirty(kDirtyPixels);
}

}  // namespace velmora
