#pragma once
// IDisplayObject: everything drawn on screen (layers, layer sets, text
// layers and their parts, the backlog view, widgets). Each frame the stage
// runs an update pass and a render pass over every top-level tree, calling
// Update (or Render) with the parent's matrix and opacity and then
// CommitDirty, which clears the change bits the pass acted on.
//
// CDisplayObject: the common visual properties, the composition of the
// local matrix and the shared body of both passes. Subclasses do their
// work in OnUpdate and OnRender.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "layers/geometry.h"
#include "layers/matrix_2d.h"

namespace velmora {

// Change bits of `dirty` and `consumed`.
enum EDirtyBits : uint32_t {
  kDirtyMatrix = 0x01,    // the world matrix must be recomputed
  kDirtyAlpha = 0x02,     // opacity changed
  kDirtyPixels = 0x04,    // shape or colour changed: draw the pixels again
  kDirtyMode = 0x08,      // blend mode changed
  kDirtyModeData = 0x10,  // layer mode 3 set: the renderer rebuilds its data
  kDirtyVisible = 0x20,   // visibility changed
};
inline constexpr uint32_t kDirtyNew = kDirtyMatrix | kDirtyPixels;

// Layer modes (blend modes).
enum ELayerMode : int32_t {
  kLayerModeNormal = 0,
  kLayerModeAdd = 1,
  kLayerModeMultiply = 2,
  kLayerModeColorKey = 3,
  kLayerModeScreen = 4,
};

// A closed polygon of four corners (an object's transformed outline).
using TOutline = std::array<TPointF, 4>;

class IDisplayObject {
 public:
  virtual ~IDisplayObject() = default;

  // A new object of the same class sharing the same owner objects; with
  // `copy_state`, every property, the change bits and both matrices too.
  virtual std::shared_ptr<IDisplayObject> Clone(bool copy_state) const = 0;
  virtual void Update(const CMatrix2D& parent_matrix, float parent_alpha) = 0;
  virtual void Render(const CMatrix2D& parent_matrix, float parent_alpha) = 0;

  virtual float GetLeft() const = 0;
  virtual float GetTop() const = 0;
  virtual float GetRight() const = 0;
  virtual float GetBottom() const = 0;
  virtual float GetWidth() const = 0;
  virtual float GetHeight() const = 0;
  virtual float GetAlpha() const = 0;
  virtual float GetAnchorX() const = 0;
  virtual float GetAnchorY() const = 0;
  virtual float GetXScale() const = 0;
  virtual float GetYScale() const = 0;
  virtual float GetRotate() const = 0;
  virtual bool GetReverseX() const = 0;
  virtual bool GetReverseY() const = 0;
  virtual TRectF GetClip() const = 0;
  virtual int32_t GetLayerMode() const = 0;
  virtual bool GetNegative() const = 0;
  virtual bool GetGrayscale() const = 0;
  virtual uint32_t GetColorMultiply() const = 0;
  virtual bool GetVisible() const = 0;
  // The pending change bits; 0 when alpha is exactly 0 and nothing but
  // 0x04 is pending (a transparent object's pixels need no redraw). A
  // hidden object reports only its visibility change: its other bits (and
  // its children's) stay pending until it is shown again.
  virtual uint32_t GetDirty() = 0;

  // Each setter stores the value and marks its change bits, but only when
  // the value differs from the stored one.
  virtual void SetLeft(float v) = 0;
  virtual void SetTop(float v) = 0;
  virtual void SetAlpha(float v) = 0;
  virtual void SetAnchorX(float v) = 0;
  virtual void SetAnchorY(float v) = 0;
  virtual void SetXScale(float v) = 0;
  virtual void SetYScale(float v) = 0;
  // Stores v - trunc(trunc(v) / 360) * 360 (370.5 -> 10.5, -370 -> -10).
  virtual void SetRotate(float v) = 0;
  virtual void SetReverseX(bool v) = 0;
  virtual void SetReverseY(bool v) = 0;
  virtual void SetClip(const TRectF& v) = 0;
  virtual void SetLayerMode(int32_t v) = 0;
  virtual void SetNegative(bool v) = 0;
  virtual void SetGrayscale(bool v) = 0;
  virtual void SetColorMultiply(uint32_t v) = 0;
  virtual void SetVisible(bool v) = 0;
  virtual void AddDirty(uint32_t bits) = 0;

  // Grows `rect` to enclose the content transformed by `matrix` (composed
  // with the local transform unless `skip_local`); the caller seeds `rect`.
  virtual void ExtendBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) = 0;
  virtual void AppendOutline(std::vector<TOutline>& polygons, const CMatrix2D& matrix,
                             bool skip_local) = 0;
  // dirty &= ~consumed; consumed = 0. Called after each pass.
  virtual void CommitDirty() = 0;
};

using DisplayObjectPtr = std::shared_ptr<IDisplayObject>;

class CDisplayObject : public virtual IDisplayObject {
 public:
  CDisplayObject() = default;
  ~CDisplayObject() override = default;

  std::shared_ptr<IDisplayObject> Clone(bool copy_state) const override;
  void Update(const CMatrix2D& parent_matrix, float parent_alpha) override;
  void Render(const CMatrix2D& parent_matrix, float parent_alpha) override;

  float GetLeft() const override { return m_left; }
  float GetTop() const override { return m_top; }
  float GetRight() const override { return 0; }
  float GetBottom() const override { return 0; }
  float GetWidth() const override { return 0; }
  float GetHeight() const override { return 0; }
  float GetAlpha() const override { return m_alpha; }
  float GetAnchorX() const override { return m_anchorx; }
  float GetAnchorY() const override { return m_anchory; }
  float GetXScale() const override { return m_xscale; }
  float GetYScale() const override { return m_yscale; }
  float GetRotate() const override { return m_rotate; }
  bool GetReverseX() const override { return m_reversex; }
  bool GetReverseY() const override { return m_reversey; }
  TRectF GetClip() const override { return m_clip; }
  int32_t GetLayerMode() const override { return m_layermode; }
  bool GetNegative() const override { return m_negative; }
  bool GetGrayscale() const override { return m_grayscale; }
  uint32_t GetColorMultiply() const override { return m_colormultiply; }
  bool GetVisible() const override { return m_visible; }
  uint32_t GetDirty() override;

  void SetLeft(float v) override;
  void SetTop(float v) override;
  void SetAlpha(float v) override;
  void SetAnchorX(float v) override;
  void SetAnchorY(float v) override;
  void SetXScale(float v) override;
  void SetYScale(float v) override;
  void SetRotate(float v) override;
  void SetReverseX(bool v) override;
  void SetReverseY(bool v) override;
  void SetClip(const TRectF& v) override;
  void SetLayerMode(int32_t v) override;
  void SetNegative(bool v) override;
  void SetGrayscale(bool v) override;
  void SetColorMultiply(uint32_t v) override;
  void SetVisible(bool v) override;
  void AddDirty(uint32_t bits) override { m_dirty |= bits; }

  void ExtendBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) override;
  void AppendOutline(std::vector<TOutline>& polygons, const CMatrix2D& matrix,
                     bool skip_local) override;
  void CommitDirty() override;

  // Post-multiplies `matrix` by the local transform: T(left, top),
  // T(anchor), R(rotate), S(xscale, yscale), the mirrors, T(-anchor).
  virtual void ApplyLocalTransform(CMatrix2D& matrix) const;

  const CMatrix2D& GetWorldMatrix() const { return m_world_matrix; }
  const CMatrix2D& GetParentMatrix() const { return m_parent_matrix; }
  uint32_t GetRawDirty() const { return m_dirty; }
  uint32_t GetConsumed() const { return m_consumed; }
  // Copies every property, the change bits and both matrices from `other`.
  void CopyDisplayState(const CDisplayObject& other);

 protected:
  // The shared body of Update (render_pass false) and Render (true).
  virtual void Traverse(const CMatrix2D& parent_matrix, float parent_alpha, bool render_pass);
  virtual void RecomputeWorldMatrix();
  virtual void OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits);
  virtual void OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t change_bits);

  void MarkConsumed(uint32_t bits) { m_consumed |= bits; }
  // Keeps `bits` pending past this pass's commit (a change made by the
  // object itself after its matrix was recomputed in this pass).
  void KeepPending(uint32_t bits) { m_consumed &= ~bits; }

 private:
  float m_left = 0;
  float m_top = 0;
  float m_alpha = 1.0f;
  float m_anchorx = 0;
  float m_anchory = 0;
  float m_xscale = 1.0f;
  float m_yscale = 1.0f;
  float m_rotate = 0;
  bool m_reversex = false;
  bool m_reversey = false;
  TRectF m_clip;
  int32_t m_layermode = kLayerModeNormal;
  bool m_negative = false;
  bool m_grayscale = false;
  uint32_t m_colormultiply = 0xFFFFFF;
  bool m_visible = true;
  uint32_t m_dirty = kDirtyNew;
  uint32_t m_consumed = 0;
  CMatrix2D m_world_matrix;
  CMatrix2D m_parent_matrix;
};

}  // namespace velmora
