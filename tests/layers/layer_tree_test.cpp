// The layer tree: name order, the two pages and the commit, copy-on-write
// child maps, paths, change reporting and off-screen rendering.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "fake_layers.h"
#include "layers/velmora_layer.h"

namespace velmora {
namespace {

// Fixture with a fake surface factory, fake images, one root layer and a draw log that each
// picture made by Picture appends its name to when it is drawn.
class LayerTreeTest : public ::testing::Test {
 protected:
  // A picture layer of w x h wrapped in a tree node, named for the draw log.
  VelmoraLayerPtr Picture(const std::string& name, int32_t w = 10, int32_t h = 10) {
    auto picture = std::make_shared<CFakePicture>();
    picture->SetSurface(MakeSurface(w, h, kFormatOpaque, 0xFF000000));
    picture->name = name;
    // The picture keeps a raw pointer to the fixture's log, so it must not be drawn after the
    // fixture is gone.
    picture->draw_log = &m_drawn;
    return std::make_shared<CVelmoraLayer>(m_factory, m_images, picture, true);
  }
  // The reference dynamic_cast throws std::bad_cast unless the displayed content is a
  // CFakePicture, so use this only on layers built by Picture.
  static CFakePicture& PictureOf(const LayerPtr& layer) {
    return dynamic_cast<CFakePicture&>(*layer->AsLayerSet()->GetDisplayedContent());
  }

  // Every displayed layer as a dotted path, depth first in name order.
  static std::vector<std::string> Displayed(const CLayerSet& set, const std::string& prefix = "") {
    std::vector<std::string> out;
    for (const auto& [name, child] : set.GetDisplayedChildren()) {
      out.push_back(prefix + name);
      const CLayerSet* child_set = child->AsLayerSet();
      if (child_set && child_set->GetKind() == kLayerContainer) {
        for (auto& path : Displayed(*child_set, prefix + name + ".")) out.push_back(path);
      }
    }
    return out;
  }

  // Update and Render each run on the displayed page and are each followed by CommitDirty, which
  // the change test relies on to find zero dirty flags after a frame. The log is cleared between
  // the two steps, so afterwards it holds only what this frame's render drew.
  void Frame() {
    m_root->Update(CMatrix2D(), 1);
    m_root->CommitDirty();
    m_drawn.clear();
    m_root->Render(CMatrix2D(), 1);
    m_root->CommitDirty();
  }

  std::shared_ptr<CFakeFactory> m_factory = std::make_shared<CFakeFactory>();
  std::shared_ptr<CFakeImages> m_images = std::make_shared<CFakeImages>();
  // Members initialise in declaration order, so the root is built after the factory and images its
  // constructor receives; moving this line above them would pass null pointers.
  VelmoraLayerPtr m_root = std::make_shared<CVelmoraLayer>(m_factory, m_images);
  std::vector<std::string> m_drawn;
};

// Names compare byte by byte: uppercase "B" sorts before lowercase, and "a10" sorts before "a2"
// because '1' is less than '2'. The name whose first byte is 0x82 comes last because that byte is
// above every ASCII letter.
TEST_F(LayerTreeTest, ChildrenDrawInByteOrderOfTheirNames) {
  // Inserted out of order, so the drawn order can only come from sorting.
  for (std::string name : {"b", "a10", "\x82\xa0", "a2", "B"}) m_root->SetChild(name, Picture(name));
  // Frame draws only the displayed page, so without this commit nothing would be drawn.
  m_root->Commit();
  Frame();
  EXPECT_EQ(m_drawn, (std::vector<std::string>{"B", "a10", "a2", "b", "\x82\xa0"}));
}

// The first half checks that every child is updated exactly once. The second half checks the
// order, which is reverse name order: the last-drawn child is updated first.
TEST_F(LayerTreeTest, UpdateVisitsTheTopmostFirst) {
  std::vector<std::string> updated;
  for (std::string name : {"a", "b", "c"}) m_root->SetChild(name, Picture(name));
  m_root->Commit();
  m_root->Update(CMatrix2D(), 1);
  for (std::string name : {"a", "b", "c"}) {
    EXPECT_EQ(PictureOf(m_root->FindChild(name)).updates, 1) << name;
  }
  // Order: checked through a picture that records the order of updates.
  struct COrder : CFakePicture {
    std::vector<std::string>* log;
    std::string id;
    void OnUpdate(const CMatrix2D&, float, uint32_t) override { log->push_back(id); }
  };
  // A separate set keeps these updates out of the a, b and c pictures under the root.
  VelmoraLayerPtr set = std::make_shared<CVelmoraLayer>(m_factory, m_images);
  for (std::string name : {"x", "y", "z"}) {
    auto p = std::make_shared<COrder>();
    p->log = &updated;
    p->id = name;
    set->SetChild(name, std::make_shared<CVelmoraLayer>(m_factory, m_images, p, true));
  }
  set->Commit();
  set->Update(CMatrix2D(), 1);
  EXPECT_EQ(updated, (std::vector<std::string>{"z", "y", "x"}));
}

// One page-commit case: an edit made on a committed tree, the displayed paths seen before the next
// commit, and the paths seen after it.
struct TagSequenceCase {
  std::string name;
  std::function<void(LayerTreeTest&, CVelmoraLayer&)> before_commit;
  std::vector<std::string> shown_before;
  std::vector<std::string> shown_after;
};

// Lambdas are not members, so they cannot call the protected Picture; this subclass makes it
// public, and the lambdas cast the fixture to it.
class PageCommitTest : public LayerTreeTest {
 public:
  using LayerTreeTest::Picture;
};

TEST_F(PageCommitTest, EditsShowOnlyAfterTheCommit) {
  // Each case starts from a committed tree holding "base" and "box.x".
  const std::vector<TagSequenceCase> cases = {
      {"add", [](LayerTreeTest& t, CVelmoraLayer& root) {
         root.SetChild("new", static_cast<PageCommitTest&>(t).Picture("new"));
       }, {"base", "box", "box.x"}, {"base", "box", "box.x", "new"}},
      {"add into a missing container",
       [](LayerTreeTest& t, CVelmoraLayer& root) {
         // The missing "a" is created as a container, so both "a" and "a.b" appear after the
         // commit.
         root.SetChild("a.b", static_cast<PageCommitTest&>(t).Picture("b"));
       },
       {"base", "box", "box.x"}, {"a", "a.b", "base", "box", "box.x"}},
      {"add into an existing container",
       [](LayerTreeTest& t, CVelmoraLayer& root) {
         root.SetChild("box.y", static_cast<PageCommitTest&>(t).Picture("y"));
       },
       {"base", "box", "box.x"}, {"base", "box", "box.x", "box.y"}},
      {"delete a container with its children",
       [](LayerTreeTest&, CVelmoraLayer& root) { root.SetChild("box", nullptr); },
       {"base", "box", "box.x"}, {"base"}},
      {"delete missing nested path creates nothing",
       [](LayerTreeTest&, CVelmoraLayer& root) { root.SetChild("none.y", nullptr); },
       {"base", "box", "box.x"}, {"base", "box", "box.x"}},
      {"through a picture stops",
       [](LayerTreeTest& t, CVelmoraLayer& root) {
         // "base" is a picture, not a container, so a path through it adds nothing.
         root.SetChild("base.y", static_cast<PageCommitTest&>(t).Picture("y"));
       },
       {"base", "box", "box.x"}, {"base", "box", "box.x"}},
      {"empty components change nothing",
       [](LayerTreeTest& t, CVelmoraLayer& root) {
         // The empty path and every path with an empty component are ignored.
         for (const char* path : {"", ".", "a..b", "a.", ".a"}) {
           root.SetChild(path, static_cast<PageCommitTest&>(t).Picture("y"));
         }
       },
       {"base", "box", "box.x"}, {"base", "box", "box.x"}},
      {"replace then delete",
       [](LayerTreeTest& t, CVelmoraLayer& root) {
         // The replacement keeps the name "base", so the listing does not change; deleting "box.x"
         // leaves "box" as an empty container.
         root.SetChild("base", static_cast<PageCommitTest&>(t).Picture("other"));
         root.SetChild("box.x", nullptr);
       },
       {"base", "box", "box.x"}, {"base", "box"}},
  };
  for (const TagSequenceCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from a fresh root, so no edit carries over into the next case.
    auto root = std::make_shared<CVelmoraLayer>(m_factory, m_images);
    root->SetChild("base", Picture("base"));
    root->SetChild("box.x", Picture("x"));
    root->Commit();
    c.before_commit(*this, *root);
    // Before the second commit, every edit is invisible on the displayed side.
    EXPECT_EQ(Displayed(*root), c.shown_before);
    root->Commit();
    EXPECT_EQ(Displayed(*root), c.shown_after);
    // After a commit, no edit is left pending.
    EXPECT_FALSE(root->IsEdited());
  }
}

// After the second commit the displayed page holds "box.moved" and "new". The left offset and the
// "late" layer exist only on the edit page, which transitions draw with their own update and
// render calls.
TEST_F(LayerTreeTest, TheEditPageIsDrawnForTransitions) {
  m_root->SetChild("old", Picture("old"));
  m_root->Commit();
  m_root->SetChild("new", Picture("new"));
  m_root->SetChild("old", nullptr);
  VelmoraLayerPtr moved = Picture("moved");
  m_root->SetChild("box.moved", moved);
  m_root->Commit();
  // Made after the commit, so left=50 goes only to this layer's edit page.
  moved->ApplyProperties({{"left", "50"}});
  m_root->SetChild("late", Picture("late"));

  Frame();
  // "box" sorts before "new", so the moved picture inside it draws first; "late" is not yet
  // displayed.
  EXPECT_EQ(m_drawn, (std::vector<std::string>{"moved", "new"}));
  m_drawn.clear();
  m_root->UpdateEditPage(CMatrix2D(), 1);
  m_root->RenderEditPage(CMatrix2D(), 1);
  EXPECT_EQ(m_drawn, (std::vector<std::string>{"moved", "late", "new"}));
  auto& edit_picture = dynamic_cast<CFakePicture&>(*moved->GetEditContent());
  EXPECT_EQ(edit_picture.GetWorldMatrix().tx, 50) << "the edit page's own matrix";
  TRectF bounds;
  m_root->ExtendEditBounds(bounds, CMatrix2D(), false);
  // Bounds appear to be inclusive: the left offset 50 plus the 10-pixel width gives 60, minus one
  // is 59.
  EXPECT_EQ(bounds.right, 59);
}

// `a` is a raw pointer; it stays valid because the tree keeps owning that layer.
TEST_F(LayerTreeTest, ChildMapsAreCopiedOnWriteAndShareTheirLayers) {
  m_root->SetChild("a.b", Picture("b"));
  m_root->SetChild("c", Picture("c"));
  m_root->Commit();
  auto* a = m_root->FindChild("a")->AsLayerSet();
  LayerPtr c = m_root->FindChild("c");

  // An edit deep down copies only the map that changed.
  m_root->SetChild("a.d", Picture("d"));
  // Editing "a.d" copies only a's child map, so the root map is not marked as edited.
  EXPECT_FALSE(m_root->IsEdited());
  EXPECT_TRUE(a->IsEdited());
  EXPECT_EQ(a->GetDisplayedChildren().size(), 1u);
  EXPECT_EQ(a->GetEditChildren().size(), 2u);
  EXPECT_EQ(a->GetEditChildren().at("b"), a->GetDisplayedChildren().at("b"))
      << "the copy holds the same layers";

  // A root edit copies the root map; the layers stay shared.
  m_root->SetChild("e", Picture("e"));
  EXPECT_TRUE(m_root->IsEdited());
  // Once copied, the edit map is one stable object rather than a fresh copy on every call.
  EXPECT_EQ(&m_root->GetEditChildren(), &m_root->GetEditChildren());
  EXPECT_NE(&m_root->GetEditChildren(), &m_root->GetDisplayedChildren());
  EXPECT_EQ(m_root->GetEditChildren().at("c"), c);
  m_root->Commit();
  EXPECT_FALSE(a->IsEdited());
  // After the commit, the edit and displayed maps are the same object again, until the next write.
  EXPECT_EQ(&m_root->GetEditChildren(), &m_root->GetDisplayedChildren());
  EXPECT_EQ(m_root->FindChild("c"), c);
}

TEST_F(LayerTreeTest, BackPagesHoldPropertyEditsUntilTheCommit) {
  VelmoraLayerPtr layer = Picture("p");
  m_root->SetChild("p", layer);
  m_root->Commit();
  layer->ApplyProperties({{"left", "30"}, {"alpha", "128"}});
  EXPECT_EQ(layer->GetLeft(), 0) << "the displayed page is unchanged";
  EXPECT_EQ(layer->GetEditProperties()->GetLeft(), 30);
  // The edit page gets its own content object, which still shares the displayed content's surface.
  EXPECT_NE(layer->GetEditContent(), layer->GetDisplayedContent());
  EXPECT_EQ(layer->GetEditContent()->GetSurface(), layer->GetDisplayedContent()->GetSurface());
  // This lands on the same back page, so left, alpha and top all survive the single commit below.
  layer->ApplyProperties({{"top", "5"}});  // the same back page again
  m_root->Commit();
  EXPECT_EQ(layer->GetLeft(), 30);
  EXPECT_EQ(layer->GetTop(), 5);
  // Alpha is given on a 0–255 scale and stored as a fraction: 128 becomes 128/255, about 0.502.
  EXPECT_FLOAT_EQ(layer->GetAlpha(), 128.0f / 255);
  EXPECT_EQ(layer->GetEditContent(), layer->GetDisplayedContent());

  // The root's own page, and a layer in direct mode.
  m_root->ApplyProperties({{"visible", "0"}});
  EXPECT_TRUE(m_root->GetVisible());
  m_root->Commit();
  EXPECT_FALSE(m_root->GetVisible());
  Frame();
  EXPECT_TRUE(m_drawn.empty()) << "an invisible root hides everything";

  // In direct mode a property change takes effect at once, and nothing is left pending.
  VelmoraLayerPtr direct = Picture("d");
  direct->SetDirect(true);
  direct->ApplyProperties({{"left", "7"}});
  EXPECT_EQ(direct->GetLeft(), 7);
  EXPECT_FALSE(direct->IsEdited());
}

// Lookups read the edit side, so the path is found before any commit. A path through a picture, a
// missing name, an empty component or the empty string each yields null.
TEST_F(LayerTreeTest, FindChildFollowsDottedPathsOnTheEditSide) {
  m_root->SetChild("a.b.c", Picture("c"));
  EXPECT_NE(m_root->FindChild("a.b.c"), nullptr) << "found before the commit";
  EXPECT_NE(m_root->FindChild("a.b"), nullptr);
  EXPECT_EQ(m_root->FindChild("a.b.c.d"), nullptr);
  EXPECT_EQ(m_root->FindChild("a.x"), nullptr);
  EXPECT_EQ(m_root->FindChild("a..b"), nullptr);
  EXPECT_EQ(m_root->FindChild(""), nullptr);

  CVelmoraLayer::LayerMap all;
  // Full dotted paths of every layer, in name order.
  m_root->CollectLayers("", all);
  std::vector<std::string> names;
  for (auto& [name, layer] : all) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"a", "a.b", "a.b.c"}));
  CVelmoraLayer::LayerMap below;
  // Collecting under "a" leaves out "a" itself, and the third argument is prepended to each path.
  m_root->CollectLayers("a", below, "~");
  names.clear();
  for (auto& [name, layer] : below) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"~a.b", "~a.b.c"}));
}

TEST_F(LayerTreeTest, ChangesAreReportedUntilDrawn) {
  m_root->SetChild("a.b", Picture("b"));
  m_root->Commit();
  // A commit reports a change on the displayed side until a frame draws it.
  EXPECT_TRUE(m_root->ChildrenChanged(false));
  Frame();
  EXPECT_FALSE(m_root->ChildrenChanged(false));
  EXPECT_EQ(m_root->GetDirty(), 0u);

  // A change on the edit side alone does not report on the displayed side.
  m_root->SetChild("a.c", Picture("c"));
  EXPECT_FALSE(m_root->ChildrenChanged(false));
  // The flag selects the side that is read: true reads the edit side, which already holds the new
  // layer.
  EXPECT_TRUE(m_root->ChildrenChanged(true));
  m_root->Commit();
  EXPECT_TRUE(m_root->ChildrenChanged(false));
  Frame();
  EXPECT_FALSE(m_root->ChildrenChanged(false));

  // Removing a layer is a change too.
  m_root->SetChild("a.c", nullptr);
  m_root->Commit();
  // The removal may be reported either as a child change or through the dirty flags, so either one
  // passes.
  EXPECT_TRUE(m_root->ChildrenChanged(false) || m_root->GetDirty() != 0);
  Frame();

  // Setting a property directly on a displayed layer reports a change at once, with no commit.
  m_root->FindChild("a.b")->SetLeft(4);  // tweens change the displayed page
  EXPECT_TRUE(m_root->ChildrenChanged(false));
}

// A layer video advances each time its layer is drawn, on the displayed
// page and when a transition draws the edit page, and keeps the tree
// reporting a change while it plays, so that drawing on change goes on.
TEST_F(LayerTreeTest, AVideoAdvancesWheneverItsLayerIsDrawn) {
  // Counts the Update calls, and reports playing while `playing` is true.
  struct CCountingVideo : ILayerVideo {
    void Update() override { ++updates; }
    bool IsPlaying() override { return playing; }
    int updates = 0;
    bool playing = true;
  };
  auto video = std::make_shared<CCountingVideo>();
  VelmoraLayerPtr layer = Picture("video");
  layer->SetVideo(video);
  m_root->SetChild("v", layer);
  m_root->Commit();
  Frame();
  EXPECT_EQ(video->updates, 1);
  EXPECT_EQ(m_drawn, std::vector<std::string>{"video"});
  // A playing video keeps the tree reporting a change after the frame that drew it.
  EXPECT_TRUE(m_root->ChildrenChanged(false));
  Frame();
  EXPECT_EQ(video->updates, 2);
  m_root->UpdateEditPage(CMatrix2D(), 1);
  m_root->RenderEditPage(CMatrix2D(), 1);
  // Drawing the edit page for a transition also advances the video: 2 plus 1 gives 3.
  EXPECT_EQ(video->updates, 3);

  video->playing = false;
  Frame();
  // This frame still draws and advances the video (count 4), but the stopped video no longer keeps
  // a change reported.
  EXPECT_FALSE(m_root->ChildrenChanged(false));
  // Hidden, it is not drawn and does not advance.
  layer->SetVisible(false);
  Frame();
  Frame();
  // Neither hidden frame advances the video, so the count stays at 4.
  EXPECT_EQ(video->updates, 4);
}

TEST_F(LayerTreeTest, SetsPassTheirMatrixAndOpacityDown) {
  VelmoraLayerPtr p = Picture("p");
  m_root->SetChild("box.p", p);
  m_root->Commit();
  m_root->FindChild("box")->SetLeft(100);
  m_root->FindChild("box")->SetAlpha(0.5f);
  p->SetLeft(5);
  Frame();
  auto& picture = PictureOf(p);
  // The offsets add up: the box's left of 100 plus the picture's left of 5 gives a tx of 105.
  EXPECT_EQ(picture.GetWorldMatrix(), CMatrix2D(1, 0, 105, 0, 1, 0));
  TRectF bounds;
  m_root->ExtendBounds(bounds, CMatrix2D(), false);
  // Inclusive edges: 105 + 10 − 1 = 114 on the right, and 0 + 10 − 1 = 9 at the bottom.
  EXPECT_EQ(bounds.right, 114);
  EXPECT_EQ(bounds.bottom, 9);

  // A zero-scaled container hides its subtree.
  m_root->FindChild("box")->SetXScale(0);
  Frame();
  EXPECT_TRUE(m_drawn.empty());
}

TEST_F(LayerTreeTest, OffScreenRenderingRebuildsOnlyOnChange) {
  VelmoraLayerPtr box = std::make_shared<CVelmoraLayer>(m_factory, m_images);
  m_root->SetChild("box", box);
  box->SetChild("p", Picture("p", 20, 10));
  m_root->Commit();
  // Set after the commit and applied directly, so the next frame already renders off screen.
  box->SetIntermediateRender(true);
  Frame();
  ASSERT_NE(box->GetSurface(), nullptr);
  // The off-screen surface takes the size of the children's bounds, 20 x 10.
  EXPECT_EQ(box->GetSurface()->GetWidth(), 20);
  EXPECT_EQ(box->GetSurface()->GetHeight(), 10);
  EXPECT_EQ(m_drawn, std::vector<std::string>{"p"}) << "the child is drawn off screen";
  EXPECT_EQ(m_factory->surfaces_made, 1);
  EXPECT_EQ(box->GetSurface()->GetFlags(), kSurfaceRenderTarget);
  // Drawing into the box's surface switches the factory's render target, which must be back to
  // null afterwards.
  EXPECT_EQ(m_factory->GetRenderTarget(), nullptr) << "the target is restored";

  Frame();
  Frame();
  EXPECT_TRUE(m_drawn.empty()) << "nothing changed: the off-screen image is reused";

  // The move widens the bounds to 3 + 20 = 23, which needs a new surface and a redraw.
  box->FindChild("p")->SetLeft(3);
  Frame();
  EXPECT_EQ(m_drawn, std::vector<std::string>{"p"});
  EXPECT_EQ(m_factory->surfaces_made, 2) << "grown to 23 wide";

  // A mask fixes the size.
  box->SetMask(MakeSurface(8, 4, kFormatGrey, 0xFF));
  Frame();
  EXPECT_EQ(box->GetSurface()->GetWidth(), 8);
  EXPECT_EQ(box->GetSurface()->GetHeight(), 4);
  box->SetIntermediateRender(false);
  Frame();
  EXPECT_EQ(m_drawn, std::vector<std::string>{"p"});
  // Turning off intermediate rendering draws the child directly again and releases the surface.
  EXPECT_EQ(box->GetSurface(), nullptr);
}

}  // namespace
}  // namespace velmora
