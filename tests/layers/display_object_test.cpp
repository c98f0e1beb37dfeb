// Geometry, matrices, the local transform order, the change bits and the
// two passes of display objects.

#include "layers/display_object.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velmora {
namespace {

// Compares the six fields within a few float units in the last place; the constructor order is a,
// b, tx, c, d, ty, and a point maps as x' = a·x + b·y + tx, y' = c·x + d·y + ty.
void ExpectMatrix(const CMatrix2D& m, const CMatrix2D& want, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_FLOAT_EQ(m.a, want.a);
  EXPECT_FLOAT_EQ(m.b, want.b);
  EXPECT_FLOAT_EQ(m.tx, want.tx);
  EXPECT_FLOAT_EQ(m.c, want.c);
  EXPECT_FLOAT_EQ(m.d, want.d);
  EXPECT_FLOAT_EQ(m.ty, want.ty);
}

// A display object with a size that records the hooks it ran.
class CProbe : public CDisplayObject {
 public:
  CProbe(float w = 0, float h = 0) : m_w(w), m_h(h) {}
  float GetWidth() const override { return m_w; }
  float GetHeight() const override { return m_h; }

  // Both hooks write last_bits and last_alpha, so they hold the values of whichever hook ran last.
  std::vector<std::string> calls;
  uint32_t last_bits = 0;
  float last_alpha = 0;

 protected:
  void OnUpdate(const CMatrix2D&, float alpha, uint32_t bits) override {
    calls.push_back("update");
    last_bits = bits;
    last_alpha = alpha;
  }
  void OnRender(const CMatrix2D&, float alpha, uint32_t bits) override {
    calls.push_back("render");
    last_bits = bits;
    last_alpha = alpha;
  }

 private:
  float m_w;
  float m_h;
};

TEST(GeometryTest, RectanglesHaveInclusiveEdges) {
  // Edges are inclusive: 10 to 19 is 10 wide.
  TRectI r = TRectI::FromCorners(10, 20, 19, 29);
  EXPECT_EQ(r.width, 10);
  EXPECT_EQ(r.height, 10);
  EXPECT_EQ(r.Area(), 100);
  r.SetLeft(15);  // the right edge stays
  EXPECT_EQ(r.width, 5);
  EXPECT_EQ(r.right, 19);
  // Keeping width 5 from left 0 puts the right edge at 4.
  r.SetLeft(0, true);  // the size stays
  EXPECT_EQ(r.right, 4);
  // Top 20 to bottom 40 inclusive is 21 tall.
  r.SetBottom(40);
  EXPECT_EQ(r.height, 21);
  // Keeping width 5, right 9 moves the left edge to 5; SetWidth(3) then gives right 5 + 3 - 1 = 7.
  r.SetRight(9, true);
  EXPECT_EQ(r.left, 5);
  r.SetWidth(3);
  EXPECT_EQ(r.right, 7);
  EXPECT_TRUE(TRectF().IsUnset());
  // The arguments are left, top, width, height; a width of 1 is enough for the rectangle to count
  // as set.
  EXPECT_FALSE(TRectF(0, 0, 1, 0).IsUnset());
}

struct TransformCase {
  std::string name;
  std::function<void(CDisplayObject&)> set;
  CMatrix2D want;
};

TEST(DisplayObjectTest, LocalTransformComposesInOrder) {
  const std::vector<TransformCase> cases = {
      {"defaults", [](CDisplayObject&) {}, {}},
      {"position",
       [](CDisplayObject& o) {
         o.SetLeft(10);
         o.SetTop(20);
       },
       {1, 0, 10, 0, 1, 20}},
      {"rotation by 90 is clockwise and snapped", [](CDisplayObject& o) { o.SetRotate(90); },
       {0, -1, 0, 1, 0, 0}},
      {"rotation by 180 leaves no residue", [](CDisplayObject& o) { o.SetRotate(180); },
       {-1, 0, 0, 0, -1, 0}},
      {"rotation pivots on the anchor, which does not move the object",
       [](CDisplayObject& o) {
         // The anchor (10, 0) maps to (0·10 - 1·0 + 110, 1·10 + 0·0 - 10) = (110, 0), left plus
         // anchor, so the pivot stays where it was.
         o.SetLeft(100);
         o.SetAnchorX(10);
         o.SetRotate(90);
       },
       {0, -1, 110, 1, 0, -10}},
      {"scale pivots on the anchor",
       [](CDisplayObject& o) {
         // The anchor (4, 6) maps to (2·4 - 4, 0.5·6 + 3) = (4, 6), a fixed point.
         o.SetAnchorX(4);
         o.SetAnchorY(6);
         o.SetXScale(2);
         o.SetYScale(0.5f);
       },
       {2, 0, -4, 0, 0.5f, 3}},
      {"scale applies after rotation",
       [](CDisplayObject& o) {
         // Point (1, 0) lands on (0, 2): the x stretch is carried onto y by the turn.
         o.SetRotate(90);
         o.SetXScale(2);
       },
       {0, -1, 0, 2, 0, 0}},
      {"reversex mirrors about the anchor",
       [](CDisplayObject& o) {
         // x' = 10 - x keeps the anchor at x 5 in place.
         o.SetAnchorX(5);
         o.SetReverseX(true);
       },
       {-1, 0, 10, 0, 1, 0}},
      {"reversey after scale",
       [](CDisplayObject& o) {
         // With no anchor the flip is about y 0, then moved down by top: y' = 7 - 2y.
         o.SetTop(7);
         o.SetYScale(2);
         o.SetReverseY(true);
       },
       {1, 0, 0, 0, -2, 7}},
      {"rotation by 45",
       [](CDisplayObject& o) { o.SetRotate(45); },
       {0.70710677f, -0.70710677f, 0, 0.70710677f, 0.70710677f, 0}},
  };
  for (const TransformCase& c : cases) {
    CDisplayObject o;
    c.set(o);
    CMatrix2D m;
    o.ApplyLocalTransform(m);
    ExpectMatrix(m, c.want, c.name);
    // The update pass stores the same matrix composed onto the parent.
    o.Update(CMatrix2D(), 1.0f);
    ExpectMatrix(o.GetWorldMatrix(), c.want, c.name + " (world)");
  }
}

TEST(DisplayObjectTest, WorldMatrixComposesTheParent) {
  CDisplayObject o;
  o.SetLeft(10);
  // World is parent after local: left 10 becomes 2·10 + 5 = 25, and the parent's scale and ty
  // carry through.
  o.Update(CMatrix2D(2, 0, 5, 0, 2, 5), 1.0f);
  ExpectMatrix(o.GetWorldMatrix(), {2, 0, 25, 0, 2, 5}, "parent scale and move");
}

TEST(MatrixTest, InverseAndSnapping) {
  // Scale 2 and 4 with move (10, 8) inverts to 0.5 and 0.25 with move (-10·0.5, -8·0.25) = (-5,
  // -2).
  ExpectMatrix(CMatrix2D::Inverse({2, 0, 10, 0, 4, 8}), {0.5f, 0, -5, 0, 0.25f, -2}, "scale");
  ExpectMatrix(CMatrix2D::Inverse({0, -1, 110, 1, 0, -10}), {0, 1, 10, -1, 0, 110}, "rotation");
  // The determinant 1·4 - 2·2 is 0, and the matrix comes back unchanged.
  ExpectMatrix(CMatrix2D::Inverse({1, 2, 3, 2, 4, 5}), {1, 2, 3, 2, 4, 5}, "singular");
  // A point and its inverse image round-trip.
  const CMatrix2D m(0.5f, -1.5f, 7, 2, 0.25f, -3);
  const TPointF p = CMatrix2D::Inverse(m).Apply(m.Apply(3, 4));
  EXPECT_NEAR(p.x, 3, 1e-4);
  EXPECT_NEAR(p.y, 4, 1e-4);

  CMatrix2D tiny(1e-8f, 1, -1e-9f, 1, 0.5e-7f, 2);
  // Entries of 1e-8, -1e-9 and 5e-8 snap to 0, while 1 and 2 stay.
  tiny.Snap();
  ExpectMatrix(tiny, {0, 1, 0, 1, 0, 2}, "residues");
}

TEST(DisplayObjectTest, SettersMarkTheirBitsOnlyOnChange) {
  struct Case {
    std::string name;
    std::function<void(CDisplayObject&)> set;
    uint32_t bits;
  };
  // Position and anchor mark 0x01; scale, rotation and mirroring mark 0x01 with 0x04; alpha, the
  // pixel effects, layer mode and visibility each have their own bit, and the color-key layer mode
  // adds 0x10.
  const std::vector<Case> cases = {
      {"left", [](CDisplayObject& o) { o.SetLeft(1); }, 0x01},
      {"top", [](CDisplayObject& o) { o.SetTop(1); }, 0x01},
      {"anchorx", [](CDisplayObject& o) { o.SetAnchorX(1); }, 0x01},
      {"anchory", [](CDisplayObject& o) { o.SetAnchorY(1); }, 0x01},
      {"alpha", [](CDisplayObject& o) { o.SetAlpha(0.5f); }, 0x02},
      {"xscale", [](CDisplayObject& o) { o.SetXScale(2); }, 0x05},
      {"yscale", [](CDisplayObject& o) { o.SetYScale(2); }, 0x05},
      {"rotate", [](CDisplayObject& o) { o.SetRotate(1); }, 0x05},
      {"reversex", [](CDisplayObject& o) { o.SetReverseX(true); }, 0x05},
      {"reversey", [](CDisplayObject& o) { o.SetReverseY(true); }, 0x05},
      {"clip", [](CDisplayObject& o) { o.SetClip(TRectF(0, 0, 5, 5)); }, 0x04},
      {"negative", [](CDisplayObject& o) { o.SetNegative(true); }, 0x04},
      {"grayscale", [](CDisplayObject& o) { o.SetGrayscale(true); }, 0x04},
      {"colormultiply", [](CDisplayObject& o) { o.SetColorMultiply(0xFF0000); }, 0x04},
      {"layermode", [](CDisplayObject& o) { o.SetLayerMode(kLayerModeAdd); }, 0x08},
      {"layermode 3", [](CDisplayObject& o) { o.SetLayerMode(kLayerModeColorKey); }, 0x18},
      {"visible", [](CDisplayObject& o) { o.SetVisible(false); }, 0x20},
      {"same values", [](CDisplayObject& o) {
         // Each value equals the default and rotate 360 wraps to 0, so nothing is marked.
         o.SetLeft(0);
         o.SetAlpha(1);
         o.SetXScale(1);
         o.SetRotate(360);
         o.SetClip(TRectF());
         o.SetLayerMode(0);
         o.SetColorMultiply(0xFFFFFF);
         o.SetVisible(true);
       }, 0x00},
  };
  for (const Case& c : cases) {
    CDisplayObject o;
    EXPECT_EQ(o.GetDirty(), 0x05u) << "a new object is drawn on its first frame";
    // One full update, commit, render, commit cycle clears the new-object bits before the setter
    // runs.
    o.Update(CMatrix2D(), 1);
    o.CommitDirty();
    o.Render(CMatrix2D(), 1);
    o.CommitDirty();
    ASSERT_EQ(o.GetDirty(), 0u);
    c.set(o);
    EXPECT_EQ(o.GetDirty(), c.bits) << c.name;
  }
}

TEST(DisplayObjectTest, RotationWrapsWholeTurnsTowardZero) {
  const std::vector<std::pair<float, float>> cases = {
      {370.5f, 10.5f}, {-370, -10}, {359.9f, 359.9f}, {720, 0}, {-90, -90}, {3610, 10}};
  // Whole turns are removed keeping the sign: -370 gives -10, 3610 gives 10, and 359.9 is left
  // alone.
  for (auto [in, want] : cases) {
    CDisplayObject o;
    o.SetRotate(in);
    EXPECT_NEAR(o.GetRotate(), want, 1e-3) << in;
  }
}

TEST(DisplayObjectTest, TransparentObjectReportsNoPixelChange) {
  CDisplayObject o;
  o.SetAlpha(0);
  // Alpha 0 skips the render hook, so the raw pixel bit 0x04 stays, but GetDirty reports nothing
  // while the object is transparent.
  o.Update(CMatrix2D(), 1);
  o.CommitDirty();
  o.Render(CMatrix2D(), 1);
  o.CommitDirty();
  EXPECT_EQ(o.GetRawDirty(), 0x04u) << "never drawn, so its pixels stay pending";
  EXPECT_EQ(o.GetDirty(), 0u);
  o.SetLeft(3);
  // Moving it reports 0x05: the matrix bit together with the still-pending pixel bit.
  EXPECT_EQ(o.GetDirty(), 0x05u);
}

TEST(DisplayObjectTest, PassesConsumeWhatTheyActedOn) {
  CProbe o;
  o.SetVisible(false);
  o.SetVisible(true);  // 0x20 pending
  o.SetAlpha(0.5f);
  // Hooks see the product of parent and own alpha: 0.5 · 0.5 = 0.25.
  o.Update(CMatrix2D(), 0.5f);
  EXPECT_EQ(o.calls, std::vector<std::string>{"update"});
  EXPECT_FLOAT_EQ(o.last_alpha, 0.25f);
  // Update consumes the matrix and visibility bits, 0x21; alpha 0x02 and pixels 0x04 are left for
  // render.
  EXPECT_EQ(o.GetConsumed(), 0x21u);
  o.CommitDirty();
  EXPECT_EQ(o.GetRawDirty(), 0x06u) << "the render pass still sees pixels and alpha";
  o.Render(CMatrix2D(), 1);
  EXPECT_EQ(o.last_bits, 0x06u);
  o.CommitDirty();
  EXPECT_EQ(o.GetRawDirty(), 0u);
  // A change made after the object was visited survives the commit.
  o.Update(CMatrix2D(), 1);
  o.SetLeft(4);
  o.CommitDirty();
  EXPECT_EQ(o.GetRawDirty(), 0x01u);
}

TEST(DisplayObjectTest, ZeroScaleSkipsEverythingAndInvisibleSkipsTheHooks) {
  CProbe o;
  // With x scale 0, neither pass calls a hook or consumes any bit.
  o.SetXScale(0);
  o.Update(CMatrix2D(), 1);
  o.Render(CMatrix2D(), 1);
  EXPECT_TRUE(o.calls.empty());
  EXPECT_EQ(o.GetConsumed(), 0u);

  CProbe hidden;
  // A y scale of -1 is not zero, yet Render alone calls no hook for this object.
  hidden.SetYScale(-1);
  hidden.Render(CMatrix2D(), 1);
  EXPECT_TRUE(hidden.calls.empty());

  CProbe invisible;
  invisible.SetVisible(false);
  invisible.Update(CMatrix2D(), 1);
  invisible.Render(CMatrix2D(), 1);
  EXPECT_TRUE(invisible.calls.empty());
  EXPECT_EQ(invisible.GetConsumed(), 0x21u) << "matrix and visibility still consumed";

  CProbe clear;
  clear.SetAlpha(0);
  // Alpha 0 still runs the update hook but never the render hook.
  clear.Update(CMatrix2D(), 1);
  clear.Render(CMatrix2D(), 1);
  EXPECT_EQ(clear.calls, std::vector<std::string>{"update"}) << "updated but never drawn";
}

TEST(DisplayObjectTest, ParentChangesReachTheChild) {
  struct Case {
    std::string name;
    CMatrix2D parent;
    uint32_t bits;
  };
  // A parent move of 1e-8 is not reported as a change; scale or rotation in the parent marks 0x05,
  // as a local scale would.
  const std::vector<Case> cases = {
      {"unchanged", {}, 0x00},
      {"tiny move", {1, 0, 1e-8f, 0, 1, 0}, 0x00},
      {"moved", {1, 0, 5, 0, 1, 0}, 0x01},
      {"scaled", {2, 0, 0, 0, 2, 0}, 0x05},
      {"rotated", {0, -1, 0, 1, 0, 0}, 0x05},
  };
  for (const Case& c : cases) {
    CProbe o;
    o.Update(CMatrix2D(), 1);
    o.CommitDirty();
    o.Render(CMatrix2D(), 1);
    o.CommitDirty();
    o.Update(c.parent, 1);
    // 99 stands for a last hook other than update, which no case expects.
    EXPECT_EQ(o.calls.back() == "update" ? o.last_bits : 99u, c.bits) << c.name;
  }
}

TEST(DisplayObjectTest, BoundsAndOutline) {
  TRectF rect(100, 100, 1, 1);
  CProbe empty(0, 10);
  // Width 0 adds nothing, even with height 10.
  empty.ExtendBounds(rect, CMatrix2D(), false);
  EXPECT_EQ(rect, TRectF(100, 100, 1, 1));

  CProbe o(10, 20);
  o.SetLeft(50);
  // The object spans x 50 to 59 and y 0 to 19; united with the seed (100, 100) that gives left 50,
  // top 0, right and bottom 100.
  o.ExtendBounds(rect, CMatrix2D(), false);
  EXPECT_EQ(rect.left, 50);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, 100) << "the seed's right edge already encloses the object";
  EXPECT_EQ(rect.bottom, 100);

  TRectF rotated(0, 0, 1, 1);
  o.SetRotate(90);
  o.ExtendBounds(rotated, CMatrix2D(), true);  // skip the local transform
  // Without the local transform the rotation and left are ignored: the seed 0..0 united with 0..9
  // by 0..19.
  EXPECT_EQ(rotated, TRectF(0, 0, 10, 20));

  std::vector<TOutline> outlines;
  CProbe square(4, 4);
  square.SetLeft(10);
  // Corners are inclusive pixels: left 10 and width 4 put corner 2 at (13, 3).
  square.AppendOutline(outlines, CMatrix2D(), false);
  ASSERT_EQ(outlines.size(), 1u);
  EXPECT_EQ(outlines[0][0], TPointF(10, 0));
  EXPECT_EQ(outlines[0][2], TPointF(13, 3));
  empty.AppendOutline(outlines, CMatrix2D(), false);
  EXPECT_EQ(outlines.size(), 1u);
}

TEST(DisplayObjectTest, CloneCopiesStateOnlyWhenAsked) {
  CDisplayObject o;
  o.SetLeft(5);
  o.SetLayerMode(kLayerModeScreen);
  o.Update(CMatrix2D(1, 0, 3, 0, 1, 0), 1);
  // Clone returns an IDisplayObject pointer, so the cast recovers the type; with copy_state the
  // dirty bits and world matrix come along.
  auto copy = std::dynamic_pointer_cast<CDisplayObject>(o.Clone(true));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetLeft(), 5);
  EXPECT_EQ(copy->GetLayerMode(), kLayerModeScreen);
  EXPECT_EQ(copy->GetRawDirty(), o.GetRawDirty());
  EXPECT_EQ(copy->GetWorldMatrix(), o.GetWorldMatrix());
  // Clone(false) gives a default object, dirty as a new one at 0x05.
  auto fresh = o.Clone(false);
  EXPECT_EQ(fresh->GetLeft(), 0);
  EXPECT_EQ(fresh->GetDirty(), 0x05u);
}

}  // namespace
}  // namespace velmora
