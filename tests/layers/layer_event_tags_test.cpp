// The layer event tags through an engine: what lyevent, the seton/delon
// pairs and lyedit leave on the layers and in the layer tag history, and
// the avoid state, which silences layer events and locks dragging.
#include "layers/layer_event_tags.h"

#include <functional>
#include <string>
#include <vector>

#include "../engine/engine_fixture.h"
#include "fake_layers.h"
#include "layers/layers_subsystem.h"

namespace velmora {
namespace {

// Runs scripts on the engine fixture with a layers subsystem built from the fake factory and
// images, so created layers are CFakePicture objects.
class LayerEventTagsTest : public EngineTest {
 protected:
  void Run(const std::string& script) {
    // The subsystem joins the engine before Start, and two frames are then run.
    m_subsystems.push_back(m_layers);
    Start(script);
    RunFrames(2);
  }
  CLayerTree& Tree() { return *m_layers->GetTree(); }
  LayerPtr Find(const std::string& path) { return Tree().Find(path); }
  // Each history entry of `path` as "tag mode type id".
  std::vector<std::string> History(const std::string& path) {
    std::vector<std::string> out;
    for (const CScriptBlock& tag : Tree().GetHistory().Get(path)) {
      std::string entry = tag.GetName();
      // Keys are appended in this fixed order and absent keys are skipped, so a lyc entry reads as
      // "lyc b".
      for (const char* key : {"mode", "type", "id"}) {
        if (tag.Has(key)) entry += " " + tag.GetString(key);
      }
      out.push_back(entry);
    }
    return out;
  }
  CScriptBlock Tag(const std::string& name, CScriptBlock::Parameters parameters) {
    return CScriptBlock(name, std::move(parameters), 1);
  }

  std::shared_ptr<CLayersSubsystem> m_layers = std::make_shared<CLayersSubsystem>(
      std::make_shared<CFakeFactory>(), std::make_shared<CFakeImages>(), nullptr);
};

TEST_F(LayerEventTagsTest, InitReplacesTheEntryOfItsTypeAndResetRemovesIt) {
  Run("[lyc id=b width=4 height=4 color=FF0000]\n"
      "[lyevent id=b type=click mode=init label=one]\n"
      "[lyevent id=b type=rollover mode=init label=over]\n"
      "[lyevent id=b type=click mode=init label=two]\n"
      "[lyevent id=b type=press mode=init label=three]\n"
      "[lyevent id=b type=rollover mode=reset]\n"
      "[lyevent id=nothing type=click mode=init label=x]\n");
  // The second click init left one click entry, now labelled two, the rollover entry went with
  // reset, and the press line left no entry.
  EXPECT_EQ(History("b"), (std::vector<std::string>{"lyc b", "lyevent init click b"}));
  EXPECT_EQ(Tree().GetHistory().Get("b").back().GetString("label"), "two");
  EXPECT_TRUE(Find("b")->GetHandler(kLayerEventClick));
  EXPECT_FALSE(Find("b")->GetHandler(kLayerEventRollover));
  EXPECT_FALSE(Logged("指定されたレイヤーが見つかりません。")) << "lyevent is silent";
}

TEST_F(LayerEventTagsTest, DisableOnAContainerIsRecordedForEveryLayerBelowAndEnableClearsIt) {
  Run("[lyc id=menu.a width=4 height=4 color=FF0000]\n"
      "[lyc id=menu.sub.b width=4 height=4 color=FF0000]\n"
      "[lyevent id=menu.a type=click mode=init label=a]\n"
      "[lyevent id=menu type=click mode=disable]\n"
      "[lyevent id=menu type=click mode=disable]\n"
      "[lyevent id=menu type=rollover mode=disable]\n");
  // The repeated click disable adds no second entry; the container keeps one entry per disabled
  // type.
  EXPECT_EQ(History("menu"), (std::vector<std::string>{"lyevent disable click menu",
                                                       "lyevent disable rollover menu"}));
  // Every layer below the container, at any depth, gets its own copy under its own id.
  EXPECT_EQ(History("menu.sub.b"),
            (std::vector<std::string>{"lyc menu.sub.b", "lyevent disable click menu.sub.b",
                                      "lyevent disable rollover menu.sub.b"}));
  EXPECT_FALSE(Find("menu.a")->GetHandlerEnabled(kLayerEventClick));
  EXPECT_FALSE(Find("menu.sub.b")->GetHandlerEnabled(kLayerEventClick));

  // false records the call as a script tag would; enable drops the click disables from the
  // container and every layer below, leaving rollover.
  m_layers->GetEventTags()->Event(
      Tag("lyevent", {{"id", "menu"}, {"type", "click"}, {"mode", "enable"}}), false);
  EXPECT_EQ(History("menu"), std::vector<std::string>{"lyevent disable rollover menu"});
  // menu.a keeps its own init entry; only the disable entries of the enabled type go.
  EXPECT_EQ(History("menu.a"), (std::vector<std::string>{"lyc menu.a", "lyevent init click menu.a",
                                                         "lyevent disable rollover menu.a"}));
  EXPECT_TRUE(Find("menu.a")->GetHandlerEnabled(kLayerEventClick));
  EXPECT_TRUE(Find("menu.sub.b")->GetHandlerEnabled(kLayerEventClick));
}

TEST_F(LayerEventTagsTest, ReplayingSetsHandlersWithoutRecording) {
  Run("[lyc id=b width=4 height=4 color=FF0000]\n");
  CLayerEventTags& tags = *m_layers->GetEventTags();
  // true replays: each call takes effect on the layer but adds nothing to the history.
  tags.Event(Tag("lyevent", {{"id", "b"}, {"type", "drag"}, {"mode", "init"}, {"label", "d"}}),
             true);
  tags.Event(Tag("lyevent", {{"id", "b"}, {"type", "drag"}, {"mode", "disable"}}), true);
  tags.Edit(Tag("lyedit", {{"id", "b"}, {"mode", "negative"}}), true);
  EXPECT_EQ(History("b"), std::vector<std::string>{"lyc b"});
  EXPECT_TRUE(Find("b")->GetHandler(kLayerEventDrag));
  EXPECT_FALSE(Find("b")->GetHandlerEnabled(kLayerEventDrag));
  // The pixel check shows the negative edit reached the surface although it was not recorded.
  EXPECT_EQ(PixelAt(Find("b")->GetSurface(), 0, 0), 0xFF00FFFFu);
}

TEST_F(LayerEventTagsTest, LyeditRecordsWhatItChangedAndReportsWhatItCouldNot) {
  Run("[lyc id=b width=4 height=4 color=FF0000]\n"
      "[lyc id=box.c width=4 height=4 color=FF0000]\n"
      "[lyedit id=b mode=negative]\n"
      "[lyedit id=box mode=negative]\n"
      "[lyedit id=none mode=negative]\n");
  EXPECT_EQ(History("b"), (std::vector<std::string>{"lyc b", "lyedit negative b"}));
  // A container has no surface of its own, so nothing is recorded for it and a message is logged
  // instead; the missing id logs another.
  EXPECT_TRUE(History("box").empty());
  EXPECT_TRUE(Logged("このレイヤーにはサーフェイスがありません。"));
  EXPECT_TRUE(Logged("指定されたレイヤーが見つかりません。"));
}

TEST_F(LayerEventTagsTest, SetonHandlersKeepTheirFileAndDelonDetachesThem) {
  // The label in sub.iet sets f.fired to "sub" and the one in the main script sets "main", so the
  // value shows which file the handler jumped into.
  WriteFile("sub.iet", "*there\n[var name=f.fired data=sub][stop]\n");
  Run("[lyc id=b width=4 height=4 color=FF0000]\n"
      "[setonclick id=b label=there file=sub.iet]\n"
      "[setonrollover id=b label=here]\n"
      "[delonrollover id=b]\n"
      "[delonrollover id=gone]\n"
      "[stop]\n"
      "*here\n[var name=f.fired data=main][stop]\n");
  // delonrollover left no rollover handler, and on the unknown id it logs nothing.
  EXPECT_FALSE(Find("b")->GetHandler(kLayerEventRollover));
  const LayerEventHandler click = Find("b")->GetHandler(kLayerEventClick);
  ASSERT_TRUE(click);
  // The jump takes effect within the next frame.
  click();
  RunFrames(1);
  EXPECT_EQ(Var("f.fired"), "sub");
  EXPECT_FALSE(Logged("指定されたレイヤーが見つかりません。"));
}

TEST_F(LayerEventTagsTest, AvoidingSilencesLayerEventsAndLocksDragging) {
  Run("[lyc id=b width=4 height=4 color=FF0000]\n"
      "[lyprop id=b draggable=1]\n"
      "[setonclick id=b label=clicked]\n"
      "[stop]\n"
      "*clicked\n[var name=f.clicks data=\"$f.clicks + 1\"][stop]\n");
  const LayerPtr layer = Find("b");
  // Avoiding hides the draggable setting and swallows the click: the label never runs and f.clicks
  // stays unset.
  m_engine->SwitchAvoid(true);
  EXPECT_FALSE(layer->GetDraggable());
  layer->GetHandler(kLayerEventClick)();
  RunFrames(1);
  EXPECT_EQ(Var("f.clicks"), "");
  // Releasing restores draggable 1, and the same handler now runs the label once.
  m_engine->SwitchAvoid(false);
  EXPECT_TRUE(layer->GetDraggable());
  layer->GetHandler(kLayerEventClick)();
  RunFrames(1);
  EXPECT_EQ(Var("f.clicks"), "1");
}

// The drag lock belongs to the layer, not to a page: pages made, edited and
// committed while it holds are released with it, and a value set meanwhile
// is what the release restores.
TEST_F(LayerEventTagsTest, TheDragLockOutlivesPagesMadeWhileItHolds) {
  struct Case {
    const char* name;
    std::function<void(CLayerTags&)> while_locked;
    bool commit_before_release;
    bool draggable_after;
  };
  const std::vector<Case> cases = {
      {"nothing", [](CLayerTags&) {}, false, true},
      {"back page committed",
       [&](CLayerTags& tags) { tags.Properties(Tag("lyprop", {{"id", "b"}, {"left", "5"}}), false); },
       true, true},
      {"back page committed after the release",
       [&](CLayerTags& tags) { tags.Properties(Tag("lyprop", {{"id", "b"}, {"left", "5"}}), false); },
       false, true},
      {"dragging switched off",
       [&](CLayerTags& tags) {
         tags.Properties(Tag("lyprop", {{"id", "b"}, {"draggable", "0"}}), false);
       },
       true, false},
  };
  Run("[lyc id=b width=4 height=4 color=FF0000]\n"
      "[lyprop id=b draggable=1]\n"
      "[stop]\n");
  // All cases share one engine, so each starts by setting draggable 1 and committing.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CLayerTags& tags = *m_layers->GetTags();
    tags.Properties(Tag("lyprop", {{"id", "b"}, {"draggable", "1"}}), false);
    Tree().Commit();
    const LayerPtr layer = Find("b");
    m_engine->SwitchAvoid(true);
    c.while_locked(tags);
    if (c.commit_before_release) Tree().Commit();
    EXPECT_FALSE(layer->GetDraggable());
    // The edit content reads false too while the lock holds.
    EXPECT_FALSE(layer->AsLayerSet()->GetEditContent()->GetDraggable());
    m_engine->SwitchAvoid(false);
    // After the release and a commit, draggable is 1 unless the case set it to 0 while locked.
    Tree().Commit();
    EXPECT_EQ(layer->GetDraggable(), c.draggable_after);
  }
}

}  // namespace
}  // namespace velmora
