#pragma once
// CLayerSet: a node of the layer tree with two pages, the displayed one and
// the edit one, and two child maps. Script tags change the edit side; the
// change shows when the tree is committed (flip or the end of a
// transition). Both pages and both maps are the same until the first edit:
// MakeBackPage clones the page's properties and SetChild copies the child
// map (the layers themselves are shared), so a commit cycle copies only the
// maps that changed.
//
// Kinds: 0 a container whose page properties live in a CPropertyHolder; 1 a
// wrapper of a given display object (text layer, backlog view, animation);
// 2 a wrapper of a picture layer made by the renderer.
//
// Children are ordered by name, compared byte by byte; that is also the
// drawing order (later names on top) and the order of every traversal.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "layers/display_object.h"
#include "layers/layer.h"
#include "layers/layer_factory.h"

namespace velmora {

enum ELayerKind : int32_t {
  kLayerContainer = 0,
  kLayerWrapper = 1,
  kLayerPicture = 2,
};

class CLayerSet : public ILayer {
 public:
  using ChildMap = std::map<std::string, LayerPtr>;

  // The visual properties of a container's page. Its passes walk the
  // set's children with the page's world matrix and opacity.
  class CPropertyHolder : public CDisplayObject {
   public:
    explicit CPropertyHolder(CLayerSet* set) : m_set(set) {}
    std::shared_ptr<IDisplayObject> Clone(bool copy_state) const override;
    void ExtendBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) override;
    void AppendOutline(std::vector<TOutline>& polygons, const CMatrix2D& matrix,
                       bool skip_local) override;

   protected:
    void OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;
    void OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits) override;

   private:
    CLayerSet* m_set;
  };

  // A container (kind 0).
  CLayerSet(std::shared_ptr<ILayerFactory> factory, std::shared_ptr<IImageSource> source);
  // A wrapper of a display object (kind 1) or of a picture layer (kind 2,
  // when `object` is an ILayer and `picture` is true).
  CLayerSet(std::shared_ptr<ILayerFactory> factory, std::shared_ptr<IImageSource> source,
            DisplayObjectPtr object, bool picture);
  ~CLayerSet() override;
  CLayerSet(const CLayerSet&) = delete;
  CLayerSet& operator=(const CLayerSet&) = delete;

  // --- IDisplayObject: the displayed page's property object ----------------
  std::shared_ptr<IDisplayObject> Clone(bool copy_state) const override;
  void Update(const CMatrix2D& parent_matrix, float parent_alpha) override;
  void Render(const CMatrix2D& parent_matrix, float parent_alpha) override;
  float GetLeft() const override { return Page().GetLeft(); }
  float GetTop() const override { return Page().GetTop(); }
  float GetRight() const override { return Page().GetRight(); }
  float GetBottom() const override { return Page().GetBottom(); }
  float GetWidth() const override { return Page().GetWidth(); }
  float GetHeight() const override { return Page().GetHeight(); }
  float GetAlpha() const override { return Page().GetAlpha(); }
  float GetAnchorX() const override { return Page().GetAnchorX(); }
  float GetAnchorY() const override { return Page().GetAnchorY(); }
  float GetXScale() const override { return Page().GetXScale(); }
  float GetYScale() const override { return Page().GetYScale(); }
  float GetRotate() const override { return Page().GetRotate(); }
  bool GetReverseX() const override { return Page().GetReverseX(); }
  bool GetReverseY() const override { return Page().GetReverseY(); }
  TRectF GetClip() const override { return Page().GetClip(); }
  int32_t GetLayerMode() const override { return Page().GetLayerMode(); }
  bool GetNegative() const override { return Page().GetNegative(); }
  bool GetGrayscale() const override { return Page().GetGrayscale(); }
  uint32_t GetColorMultiply() const override { return Page().GetColorMultiply(); }
  bool GetVisible() const override { return Page().GetVisible(); }
  uint32_t GetDirty() override { return Page().GetDirty(); }
  void SetLeft(float v) override { Page().SetLeft(v); }
  void SetTop(float v) override { Page().SetTop(v); }
  void SetAlpha(float v) override { Page().SetAlpha(v); }
  void SetAnchorX(float v) override { Page().SetAnchorX(v); }
  void SetAnchorY(float v) override { Page().SetAnchorY(v); }
  void SetXScale(float v) override { Page().SetXScale(v); }
  void SetYScale(float v) override { Page().SetYScale(v); }
  void SetRotate(float v) override { Page().SetRotate(v); }
  void SetReverseX(bool v) override { Page().SetReverseX(v); }
  void SetReverseY(bool v) override { Page().SetReverseY(v); }
  void SetClip(const TRectF& v) override { Page().SetClip(v); }
  void SetLayerMode(int32_t v) override { Page().SetLayerMode(v); }
  void SetNegative(bool v) override { Page().SetNegative(v); }
  void SetGrayscale(bool v) override { Page().SetGrayscale(v); }
  void SetColorMultiply(uint32_t v) override { Page().SetColorMultiply(v); }
  void SetVisible(bool v) override { Page().SetVisible(v); }
  void AddDirty(uint32_t bits) override { Page().AddDirty(bits); }
  void ExtendBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) override;
  void AppendOutline(std::vector<TOutline>& polygons, const CMatrix2D& matrix,
                     bool skip_local) override;
  void CommitDirty() override;

  // --- ILayer: a kind-2 set forwards to its pictures ------------------------
  SurfacePtr GetSurface() const override;
  SurfacePtr GetMask() const override;
  uint32_t GetColorKey() const override;
  std::pair<int32_t, int32_t> GetMaskParams() const override;
  int32_t GetClickableThreshold() const override;
  bool GetDraggable() const override;
  TRectF GetDragArea() const override;
  LayerEventHandler GetHandler(int32_t kind) const override;
  bool GetHandlerEnabled(int32_t kind) const override;
  void SetSurface(SurfacePtr surface) override;
  void SetMask(SurfacePtr surface) override;
  void SetColorKey(uint32_t rgb) override;
  void SetMaskParams(int32_t vague, int32_t position) override;
  void SetClickableThreshold(int32_t value) override;
  void SetDraggable(bool on) override;
  void SetDragArea(const TRectF& area) override;
  void SetHandler(int32_t kind, LayerEventHandler handler) override;
  void SetHandlerEnabled(int32_t kind, bool on) override;
  void BeginDrag() override;
  CLayerSet* AsLayerSet() override { return this; }

  // --- the tree -------------------------------------------------------------
  void UpdateEditPage(const CMatrix2D& matrix, float alpha);
  virtual void RenderEditPage(const CMatrix2D& matrix, float alpha);
  int32_t GetKind() const { return m_kind; }
  const DisplayObjectPtr& GetEditProperties() const { return m_pages[m_edit_page]; }
  const DisplayObjectPtr& GetDisplayedProperties() const { return m_pages[m_displayed_page]; }
  // The wrapped picture layer of the displayed / edit page (kind 2).
  const LayerPtr& GetDisplayedContent() const { return m_contents[m_displayed_page]; }
  const LayerPtr& GetEditContent() const { return m_contents[m_edit_page]; }
  // Makes the edit page a copy of the displayed one if they are the same;
  // returns the edit page's property object.
  virtual const DisplayObjectPtr& MakeBackPage();
  // The layer at the dotted `path` below this set, looked up in the edit
  // maps; nullptr when a component is missing or names a non-container.
  LayerPtr FindChild(std::string_view path) const;
  const ChildMap& GetDisplayedChildren() const { return m_children[m_displayed_children]; }
  const ChildMap& GetEditChildren() const { return m_children[m_edit_children]; }
  // Whether any child of the edit map (edit_side) or the displayed map
  // reports a change, or is a set whose children changed.
  bool ChildrenChanged(bool edit_side);
  // Adds, replaces or (with an empty layer) removes the layer at `path` in
  // the edit maps, creating missing containers on the way.
  void SetChild(std::string_view path, LayerPtr layer);
  void SetIntermediateRender(bool on);
  void SetIntermediateMode(int32_t format);
  bool GetIntermediateRender() const { return m_intermediate[0] != nullptr; }
  int32_t GetIntermediateMode() const { return m_intermediate_mode; }
  void ExtendEditBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local);
  void AppendEditOutline(std::vector<TOutline>& polygons, const CMatrix2D& matrix,
                         bool skip_local);
  // Makes the edit side the displayed side, through the whole subtree.
  void Commit();
  void UpdateChildren(const CMatrix2D& matrix, float alpha);
  void RenderChildren(const CMatrix2D& matrix, float alpha);
  void ExtendChildrenBounds(TRectF& rect, const CMatrix2D& matrix);
  void AppendChildrenOutlines(std::vector<TOutline>& polygons, const CMatrix2D& matrix);

  // Whether the two sides differ (a back page or a copied child map).
  bool IsEdited() const {
    return m_edit_page != m_displayed_page || m_edit_children != m_displayed_children;
  }
  const std::shared_ptr<ILayerFactory>& GetFactory() const { return m_factory; }
  const std::shared_ptr<IImageSource>& GetImageSource() const { return m_source; }

 protected:
  // A new, empty set of the same class (a container of kind 0).
  virtual std::shared_ptr<CLayerSet> MakeEmpty() const;
  // Copies pages and children from `other` (Clone with state).
  void CopySetState(const CLayerSet& other);
  // Direct mode: edits go to the displayed side at once.
  virtual bool IsDirect() const { return false; }
  IDisplayObject& Page() const { return *m_pages[m_displayed_page]; }
  const LayerPtr& DisplayedPicture() const { return m_contents[m_displayed_page]; }
  template <typename F>
  void ForEachPicture(F&& f);
  void RenderIntermediate(const CMatrix2D& matrix, float alpha);

  std::shared_ptr<ILayerFactory> m_factory;
  std::shared_ptr<IImageSource> m_source;
  int32_t m_kind = kLayerContainer;
  std::array<DisplayObjectPtr, 2> m_pages;
  std::array<LayerPtr, 2> m_contents;
  std::array<ChildMap, 2> m_children;
  int32_t m_displayed_page = 0;
  int32_t m_edit_page = 0;
  int32_t m_displayed_children = 0;
  int32_t m_edit_children = 0;
  std::array<LayerPtr, 2> m_intermediate;
  int32_t m_intermediate_mode = kFormatAlpha;
  SurfacePtr m_intermediate_mask;
  uint32_t m_set_flags = 0;
  bool m_drawing_edit_page = false;
};

// Set flags: the off-screen image of the displayed / edit side must be
// drawn again.
inline constexpr uint32_t kRedrawDisplayed = 1;
inline constexpr uint32_t kRedrawEdit = 2;

// Splits a dotted path at its first "." into head and rest (rest empty when
// there is no dot; `has_rest` tells "a." from "a").
struct CPathSplit {
  std::string_view head;
  std::string_view rest;
  bool has_rest = false;
};
CPathSplit SplitLayerPath(std::string_view path);
// A path of one or more non-empty dot-separated names.
bool IsValidLayerPath(std::string_view path);

}  // namespace velmora
