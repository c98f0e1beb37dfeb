// The layer tags run through an engine: lyc, lyprop, lyrename, lydel,
// animedel and lysave, their messages, and the layer tag history.

#include "layers/layer_tags.h"

#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../engine/engine_fixture.h"
#include "fake_layers.h"
#include "layers/layers_subsystem.h"
#include "services/stage_service.h"

namespace velmora {
namespace {

// Encodes the size and the first pixel, enough to tell images apart.
class CFakeEncoder : public IImageEncoder {
 public:
  // Writes the surface size as text, such as 3x2 for a layer 3 wide and 2 high. The lysave test
  // reads this text back from the saved file.
  bool EncodePng(const ISurface& surface, std::vector<uint8_t>& out) override {
    const std::string text = std::to_string(surface.GetWidth()) + "x" +
                             std::to_string(surface.GetHeight());
    out.assign(text.begin(), text.end());
    return false;
  }
};

// Runs a script through a full engine with the layers subsystem attached, then checks the result
// through the subsystem's layer tree and tag history.
class LayerTagsTest : public EngineTest {
 protected:
  // Attaches the layers subsystem and writes the script as main.iet. It then boots an engine with
  // debug logging, data in m_dir and saves under m_dir/save, and runs three frames before any
  // check reads the tree. utf8 false makes the script be read as Shift_JIS, as the last engine
  // test needs.
  void Run(const std::string& script, bool utf8 = true) {
    m_subsystems.push_back(m_layers);
    WriteFile("main.iet", script);
    CEngineSettings settings;
    settings.debug_mode = 1;
    settings.debug_level = 3;
    settings.utf8 = utf8;
    settings.data_path = m_dir.string();
    settings.save_path = (m_dir / "save").string();
    CEngineServices services;
    services.files = std::make_shared<CVelmoraPackFileFactory>();
    services.host = m_host;
    services.input_device = m_device;
    m_engine = std::make_unique<CVelmora>(settings, services);
    for (const auto& subsystem : m_subsystems) m_engine->Attach(subsystem);
    m_engine->Boot(false);
    RunFrames(3);
  }
  CLayerTree& Tree() { return *m_layers->GetTree(); }
  LayerPtr Find(const std::string& path) { return Tree().Find(path); }
  // Lists the tag names recorded for a path, in record order.
  std::vector<std::string> HistoryNames(const std::string& path) {
    std::vector<std::string> out;
    for (const CScriptBlock& tag : Tree().GetHistory().Get(path)) out.push_back(tag.GetName());
    return out;
  }
  // What loading a save does with the records: an empty tree rebuilt by
  // replaying every recorded lyc and lyprop, path after path.
  void RebuildFromHistory() {
    // The records are copied before any child is dropped, so the replay walks a fixed set.
    const CLayerHistory::Map records = Tree().GetHistory().GetAll();
    const VelmoraLayerPtr& root = Tree().GetRoot();
    std::vector<std::string> names;
    // Names are gathered first and dropped after, so the child map is not changed while it is
    // being walked.
    for (const auto& [name, child] : root->GetEditChildren()) names.push_back(name);
    for (const std::string& name : names) root->SetChild(name, nullptr);
    CLayerTags& tags = *m_layers->GetTags();
    for (const auto& [path, list] : records) {
      for (const CScriptBlock& tag : list) {
        // The true flag marks a replay, which records nothing (as ReplayedTagsRecordNothing
        // shows), so the records are not doubled.
        if (tag.GetName() == "lyc") tags.Create(tag, true);
        if (tag.GetName() == "lyprop") tags.Properties(tag, true);
      }
    }
  }
  // These fakes are shared with the subsystem, so a test can preload images by name and read back
  // how many binds each image holds.
  std::shared_ptr<CFakeFactory> m_factory = std::make_shared<CFakeFactory>();
  std::shared_ptr<CFakeImages> m_images = std::make_shared<CFakeImages>();
  std::shared_ptr<CLayersSubsystem> m_layers =
      std::make_shared<CLayersSubsystem>(m_factory, m_images, std::make_shared<CFakeEncoder>());
};

// A six-digit colour gives an opaque surface and an eight-digit one an alpha surface. The anchor
// defaults to the centre, 50 and 25 for a 100 by 50 layer. box.bg makes a container box with the
// image layer inside it, sized by the 64 by 32 image. Edits go to the back page, so the root shows
// nothing until Commit, and then shows three children: red, half and box.
TEST_F(LayerTagsTest, LycMakesColouredAndImageLayersThatShowAfterTheCommit) {
  m_images->images["bg.png"] = MakeSurface(64, 32, kFormatOpaque, 0xFF123456);
  Run("[lyc id=red width=100 height=50 color=FF0000]\n"
      "[lyc id=half width=4 height=2 color=80FF0000]\n"
      "[lyc id=box.bg file=bg.png]\n");
  LayerPtr red = Find("red");
  ASSERT_NE(red, nullptr);
  EXPECT_EQ(red->GetSurface()->GetFormat(), kFormatOpaque);
  EXPECT_EQ(red->GetWidth(), 100);
  EXPECT_EQ(PixelAt(red->GetSurface(), 99, 49), 0xFFFF0000u);
  EXPECT_EQ(red->GetAnchorX(), 50);
  EXPECT_EQ(red->GetAnchorY(), 25);
  LayerPtr half = Find("half");
  ASSERT_NE(half, nullptr);
  EXPECT_EQ(half->GetSurface()->GetFormat(), kFormatAlpha);
  EXPECT_EQ(PixelAt(half->GetSurface(), 0, 0), 0x80FF0000u);
  ASSERT_NE(Find("box.bg"), nullptr);
  EXPECT_EQ(Find("box.bg")->GetWidth(), 64);
  EXPECT_EQ(m_images->binds["bg.png"], 1);

  EXPECT_TRUE(Tree().GetRoot()->GetDisplayedChildren().empty()) << "not shown before the commit";
  Tree().Commit();
  EXPECT_EQ(Tree().GetRoot()->GetDisplayedChildren().size(), 3u);

  // Deleting the layer releases its image.
  m_engine.reset();
  m_layers.reset();
  m_subsystems.clear();
  EXPECT_EQ(m_images->binds["bg.png"], 0);
}

// Each later lyc fails and leaves p as it was: a missing file, a mask file, a zero size, an
// oversized size, and the path a..b. p keeps left 3 and its records lyc and lyprop. a.png keeps
// the one bind of the first lyc, and the bad path makes no container a.
TEST_F(LayerTagsTest, LycErrorsLeaveTheOlderLayer) {
  m_images->images["a.png"] = MakeSurface(8, 8, kFormatAlpha, 0);
  m_images->images["rgb.png"] = MakeSurface(8, 8, kFormatOpaque, 0);
  Run("[lyc id=p file=a.png left=3]\n"
      "[lyprop id=p left=3]\n"
      "[lyc id=p file=missing.png]\n"
      "[lyc id=p file=a.png mask=rgb.png]\n"
      "[lyc id=p width=0 height=5 color=FFFFFF]\n"
      "[lyc id=p width=100000 height=100000 color=FFFFFF]\n"
      "[lyc id=a..b width=1 height=1 color=FFFFFF]\n");
  EXPECT_TRUE(Logged("指定されたファイルは見つからないか、非対応形式です。"));
  EXPECT_TRUE(Logged("レイヤーの大きさ（0×5）が不正です。"));
  EXPECT_TRUE(Logged("レイヤーの大きさ（100000×100000）が不正です。"));
  EXPECT_TRUE(Logged("レイヤーのパス「a..b」が不正です。"));
  ASSERT_NE(Find("p"), nullptr);
  EXPECT_EQ(Find("p")->AsLayerSet()->GetEditProperties()->GetLeft(), 3);
  EXPECT_EQ(HistoryNames("p"), (std::vector<std::string>{"lyc", "lyprop"}));
  EXPECT_EQ(m_images->binds["a.png"], 1) << "the failed lyc released what it bound";
  EXPECT_EQ(m_images->binds["rgb.png"], 0);
  EXPECT_EQ(Find("a"), nullptr);
}

// Later lyprop tags merge into one record. p's second record holds left 5 from the last tag, alpha
// 100 from the first tag, and top 7. A new lyc on q drops q's older records and leaves only the
// width 3 one.
TEST_F(LayerTagsTest, HistoryOfLycAndLyprop) {
  Run("[lyc id=p width=2 height=2 color=FFFFFF]\n"
      "[lyprop id=p left=1 alpha=100]\n"
      "[lyprop id=p left=5 top=7]\n"
      "[lyc id=q width=2 height=2 color=FFFFFF]\n"
      "[lyprop id=q left=1]\n"
      "[lyc id=q width=3 height=3 color=FFFFFF]\n");
  const auto& p = Tree().GetHistory().Get("p");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].GetString("left"), "5");
  EXPECT_EQ(p[1].GetString("alpha"), "100");
  EXPECT_EQ(p[1].GetString("top"), "7");
  EXPECT_EQ(HistoryNames("q"), std::vector<std::string>{"lyc"}) << "a new lyc starts over";
  EXPECT_EQ(Tree().GetHistory().Get("q")[0].GetString("width"), "3");
}

// Edits land on the back page's edit properties. A clip with three numbers stays empty, xscale 50
// becomes 0.5, and dragarea 0,0,99,49 gives a 100 by 50 area. The id ! names the root, whose
// visible=0 also waits for Commit. An unknown id logs the not-found message.
TEST_F(LayerTagsTest, LypropAppliesToTheBackPage) {
  Run("[lyc id=p width=2 height=2 color=FFFFFF]\n"
      "[lyprop id=p left=10]\n"
      "[lyprop id=p clip=1,2,3 layermode=add xscale=50 draggable=1 dragarea=0,0,99,49]\n"
      "[lyprop id=! visible=0]\n"
      "[lyprop id=none left=1]\n"
      "[lyprop id=p.. left=1]\n");
  EXPECT_TRUE(Logged("指定されたレイヤーが見つかりません。"));
  LayerPtr p = Find("p");
  const DisplayObjectPtr& edit = p->AsLayerSet()->GetEditProperties();
  EXPECT_EQ(edit->GetLeft(), 10);
  EXPECT_EQ(edit->GetLayerMode(), kLayerModeAdd);
  EXPECT_EQ(edit->GetXScale(), 0.5f);
  EXPECT_EQ(edit->GetClip(), TRectF());
  EXPECT_TRUE(p->GetDraggable());
  EXPECT_EQ(p->GetDragArea(), TRectF(0, 0, 100, 50));
  EXPECT_EQ(p->GetXScale(), 1.0f) << "the displayed page waits for the commit";
  EXPECT_TRUE(Tree().GetRoot()->GetVisible());
  Tree().Commit();
  EXPECT_FALSE(Tree().GetRoot()->GetVisible());
  EXPECT_EQ(p->GetXScale(), 0.5f);
  EXPECT_EQ(HistoryNames("!"), std::vector<std::string>{"lyprop"});
}

// One value without digits reads as 0 and never costs the tag its other
// values, nor its record for saves.
TEST_F(LayerTagsTest, LypropReadsValuesWithoutDigitsAsZero) {
  // b's left is a variable holding an empty string. It reads as 0 and is recorded as that empty
  // expanded text. a's record keeps abc as written, merged with its earlier left=5 tag into a
  // single lyprop.
  Run("[lyc id=a width=2 height=2 color=FFFFFF]\n"
      "[lyc id=b width=2 height=2 color=FFFFFF]\n"
      "[lyc id=c width=2 height=2 color=FFFFFF]\n"
      "[lyprop id=a left=5]\n"
      "[lyprop id=a left=abc top=50]\n"
      "[var name=f.x data=\"\"]\n"
      "[lyprop id=b left=\"$f.x\" top=3]\n"
      "[lyprop id=c colormultiply=zz alpha=128]\n");
  struct Case {
    std::string id;
    std::function<bool(const IDisplayObject&)> check;
    std::string recorded_key;
    std::string recorded_value;
  };
  const std::vector<Case> cases = {
      {"a", [](auto& o) { return o.GetLeft() == 0 && o.GetTop() == 50; }, "left", "abc"},
      {"b", [](auto& o) { return o.GetLeft() == 0 && o.GetTop() == 3; }, "left", ""},
      {"c", [](auto& o) { return o.GetAlpha() == 128.0f / 255 && o.GetColorMultiply() == 0; },
       "alpha", "128"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    LayerPtr layer = Find(c.id);
    ASSERT_NE(layer, nullptr);
    EXPECT_TRUE(c.check(*layer->AsLayerSet()->GetEditProperties()));
    const auto& history = Tree().GetHistory().Get(c.id);
    // Each layer ends with exactly one lyc record and one lyprop record, even a, which had two
    // lyprop tags.
    ASSERT_EQ(HistoryNames(c.id), (std::vector<std::string>{"lyc", "lyprop"}));
    EXPECT_EQ(history[1].GetString(c.recorded_key), c.recorded_value);
  }
  EXPECT_TRUE(Logged("leftの値「abc」は数値ではありません。"));
}

// The message layer is registered before the engine runs, and ~msg reaches it. Its left changes
// without a Commit, and the record is kept under ~msg. An unknown name after ~ logs not found.
TEST_F(LayerTagsTest, LypropReachesMessageLayersByTilde) {
  auto message = std::make_shared<CDisplayObject>();
  Tree().SetTopLayer("msg", message, false);
  Run("[lyprop id=~msg left=40]\n[lyprop id=~none left=1]\n");
  EXPECT_EQ(message->GetLeft(), 40);
  EXPECT_EQ(HistoryNames("~msg"), std::vector<std::string>{"lyprop"});
  EXPECT_TRUE(Logged("指定されたレイヤーが見つかりません。"));
}

// box moves with both children and their records, and each record's id is rewritten to the new
// path; the old paths keep nothing. The later renames all fail and log their messages: a move into
// its own subtree, a path through the picture pic, a missing id, and the path a..b. pic remains.
TEST_F(LayerTagsTest, LyrenameMovesSubtreesAndTheirHistory) {
  Run("[lyc id=box.a width=2 height=2 color=FFFFFF]\n"
      "[lyc id=box.b.c width=2 height=2 color=FFFFFF]\n"
      "[lyprop id=box.a left=3]\n"
      "[lyc id=pic width=2 height=2 color=FFFFFF]\n"
      "[lyrename id=box to=moved.inner]\n"
      "[lyrename id=moved to=moved.x]\n"
      "[lyrename id=moved to=pic.x]\n"
      "[lyrename id=none to=y]\n"
      "[lyrename id=moved to=a..b]\n");
  EXPECT_EQ(Find("box"), nullptr);
  ASSERT_NE(Find("moved.inner.a"), nullptr);
  ASSERT_NE(Find("moved.inner.b.c"), nullptr);
  EXPECT_EQ(Find("moved.inner.a")->AsLayerSet()->GetEditProperties()->GetLeft(), 3);
  EXPECT_EQ(HistoryNames("moved.inner.a"), (std::vector<std::string>{"lyc", "lyprop"}));
  for (const CScriptBlock& tag : Tree().GetHistory().Get("moved.inner.a")) {
    EXPECT_EQ(tag.GetString("id"), "moved.inner.a");
  }
  EXPECT_TRUE(Tree().GetHistory().Get("box.a").empty());
  EXPECT_EQ(Tree().GetHistory().Get("moved.inner.b.c").size(), 1u);
  EXPECT_TRUE(Logged("レイヤー「moved」を自分の下の「moved.x」へ移すことはできません。"));
  EXPECT_TRUE(Logged("レイヤーのパス「pic.x」の途中にコンテナではないレイヤーがあります。"));
  EXPECT_TRUE(Logged("指定されたレイヤーが見つかりません。"));
  EXPECT_TRUE(Logged("レイヤーのパス「a..b」が不正です。"));
  EXPECT_NE(Find("pic"), nullptr);
}

// Renaming onto its own parent replaces the parent (and its other
// children) with the layer; the moved records survive, the replaced ones go.
TEST_F(LayerTagsTest, LyrenameOntoItsParentKeepsTheMovedRecords) {
  // a.b takes a's place: a becomes the picture with left 7, and its records carry id a. a's own
  // top=4 lyprop and a.c are gone. Replaying the records then rebuilds the same picture a, with no
  // a.c.
  Run("[lyc id=a.b width=2 height=2 color=FFFFFF]\n"
      "[lyc id=a.c width=2 height=2 color=FFFFFF]\n"
      "[lyprop id=a.b left=7]\n"
      "[lyprop id=a top=4]\n"
      "[lyrename id=a.b to=a]\n");
  LayerPtr a = Find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->AsLayerSet()->GetKind(), kLayerPicture);
  EXPECT_EQ(a->AsLayerSet()->GetEditProperties()->GetLeft(), 7);
  EXPECT_EQ(HistoryNames("a"), (std::vector<std::string>{"lyc", "lyprop"}));
  for (const CScriptBlock& tag : Tree().GetHistory().Get("a")) {
    EXPECT_EQ(tag.GetString("id"), "a");
    EXPECT_FALSE(tag.Has("top")) << "the replaced container's records go";
  }
  for (const char* gone : {"a.b", "a.c"}) {
    EXPECT_TRUE(Tree().GetHistory().Get(gone).empty()) << gone;
    EXPECT_EQ(Tree().GetHistory().GetAll().count(gone), 0u) << gone;
  }
  RebuildFromHistory();
  a = Find("a");
  ASSERT_NE(a, nullptr) << "the layer comes back from the records";
  EXPECT_EQ(a->AsLayerSet()->GetKind(), kLayerPicture);
  EXPECT_EQ(a->AsLayerSet()->GetEditProperties()->GetLeft(), 7);
  EXPECT_EQ(Find("a.c"), nullptr);
}

// A path through a picture layer stores nothing in the tree, so lyc refuses
// it and records nothing that a load could turn into a layer.
TEST_F(LayerTagsTest, LycThroughAPictureIsRefusedAndNotRecorded) {
  // pic.x and pic.x.y both fail, so the only records are pic's, and lydel removes those together
  // with the layer.
  Run("[lyc id=pic width=2 height=2 color=FFFFFF]\n"
      "[lyc id=pic.x width=2 height=2 color=FF0000]\n"
      "[lyc id=pic.x.y width=2 height=2 color=FF0000]\n"
      "[lydel id=pic]\n");
  EXPECT_TRUE(Logged("レイヤーのパス「pic.x」の途中にコンテナではないレイヤーがあります。"));
  EXPECT_TRUE(Logged("レイヤーのパス「pic.x.y」の途中にコンテナではないレイヤーがあります。"));
  EXPECT_EQ(Find("pic"), nullptr);
  EXPECT_TRUE(Tree().GetHistory().GetAll().empty()) << "nothing is left to replay";
  RebuildFromHistory();
  EXPECT_EQ(Find("pic"), nullptr);
  EXPECT_EQ(Find("pic.x"), nullptr);
}

TEST_F(LayerTagsTest, LydelRemovesSubtreesAndTheirHistory) {
  // lydel box removes box.a and box.b together with their records, and keep stays. animedel on a
  // missing id logs nothing, while lydel ! logs that the root cannot be deleted.
  Run("[lyc id=box.a width=2 height=2 color=FFFFFF]\n"
      "[lyc id=box.b width=2 height=2 color=FFFFFF]\n"
      "[lyc id=keep width=2 height=2 color=FFFFFF]\n"
      "[lydel id=box]\n"
      "[animedel id=missing]\n"
      "[lydel id=!]\n");
  EXPECT_EQ(Find("box"), nullptr);
  EXPECT_TRUE(Tree().GetHistory().Get("box.a").empty());
  EXPECT_TRUE(Tree().GetHistory().Get("box.b").empty());
  EXPECT_EQ(Tree().GetHistory().Get("keep").size(), 1u);
  EXPECT_TRUE(Logged("ルートレイヤーは削除できません。"));
  EXPECT_FALSE(Logged("指定されたレイヤーが見つかりません。")) << "a missing layer is no error";
  EXPECT_NE(Find("keep"), nullptr);
}

TEST_F(LayerTagsTest, ReplayedTagsRecordNothing) {
  Run("[lyc id=p width=2 height=2 color=FFFFFF]\n");
  auto& tags = *m_layers->GetTags();
  // Each call passes true as a replay. The lyprop applies without a record, q is created without
  // one, and lydel removes p but leaves its records.
  CScriptBlock prop("lyprop", {{"id", "p"}, {"left", "9"}}, 1);
  tags.Properties(prop, true);
  tags.Create(CScriptBlock("lyc", {{"id", "q"}, {"width", "1"}, {"height", "1"}, {"color", "0"}}, 2),
              true);
  EXPECT_EQ(HistoryNames("p"), std::vector<std::string>{"lyc"});
  EXPECT_TRUE(Tree().GetHistory().Get("q").empty());
  EXPECT_NE(Find("q"), nullptr);
  tags.Delete(CScriptBlock("lydel", "id", "p", 3), true);
  EXPECT_EQ(Find("p"), nullptr);
  EXPECT_EQ(HistoryNames("p"), std::vector<std::string>{"lyc"}) << "kept while replaying";
}

TEST_F(LayerTagsTest, LysaveWritesIntoTheSaveFolder) {
  // A name with no extension gets .png, and subfolders are made under the save folder; two.dat
  // keeps its own extension. ../escape is refused, and nothing is written above the save folder.
  // box is a container with no surface, so no x.png appears.
  Run("[lyc id=p width=3 height=2 color=FFFFFF]\n"
      "[lysave id=p file=shots/one]\n"
      "[lysave id=p file=two.dat]\n"
      "[lysave id=p file=../escape]\n"
      "[lysave id=none file=x]\n"
      "[lyc id=box.q width=1 height=1 color=0]\n"
      "[lysave id=box file=x]\n");
  // Reads a whole file as bytes, giving an empty string when the file cannot be opened.
  auto read = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_EQ(read(m_dir / "save" / "shots" / "one.png"), "3x2");
  EXPECT_EQ(read(m_dir / "save" / "two.dat"), "3x2");
  EXPECT_FALSE(std::filesystem::exists(m_dir / "escape.png"));
  EXPECT_TRUE(Logged("保存するファイル名「../escape」が不正です。"));
  EXPECT_TRUE(Logged("指定されたレイヤーが見つかりません。"));
  EXPECT_TRUE(Logged("このレイヤーにはサーフェイスがありません。"));
  EXPECT_FALSE(std::filesystem::exists(m_dir / "save" / "x.png"));
}

TEST_F(LayerTagsTest, TheStageFacadeAnswersFromTheTree) {
  // lyprop edits the back page, so Commit comes before the stage reads left 12.5. ListLayers names
  // every layer by its full dotted path, containers included, in the order a, a.c, b.
  // SetLayerVisible takes effect on the layer at once.
  Run("[lyc id=b width=4 height=2 color=FFFFFF]\n"
      "[lyc id=a.c width=2 height=2 color=FFFFFF]\n"
      "[lyprop id=b left=12.5]\n");
  IStageService* stage = m_engine->GetServices().stage.get();
  ASSERT_NE(stage, nullptr);
  Tree().Commit();
  auto info = stage->FindLayer("b");
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->left, 12.5);
  EXPECT_EQ(info->width, 4);
  EXPECT_FALSE(stage->FindLayer("zz").has_value());
  auto all = stage->ListLayers();
  ASSERT_TRUE(all.has_value());
  std::vector<std::string> ids;
  for (const CLayerInfo& layer : *all) ids.push_back(layer.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"a", "a.c", "b"}));
  stage->SetLayerVisible("b", false);
  EXPECT_FALSE(Find("b")->GetVisible());
}

TEST_F(LayerTagsTest, ScriptsReadLayersThroughTheVarTag) {
  // get_layer_info reads the displayed page, so left is 0 before the Commit even though lyprop set
  // 12.7. An unknown id sets no variable. style=map gives a size of 3 (bg, fg and fg.chara), with
  // entries keyed by dotted id.
  Run("[lyc id=bg width=40 height=30 color=FFFFFF]\n"
      "[lyprop id=bg left=12.7 xscale=50]\n"
      "[lyc id=fg.chara width=2 height=2 color=FFFFFF]\n"
      "[var name=before system=get_layer_info id=bg]\n"
      "[var name=none system=get_layer_info id=nothing]\n"
      "[var name=all system=get_layer_info style=map]\n");
  EXPECT_EQ(Var("before.width"), "40");
  EXPECT_EQ(Var("before.left"), "0") << "the displayed page until the commit";
  EXPECT_EQ(m_engine->GetVariables().Find("none.left"), nullptr);
  EXPECT_EQ(Var("all.size"), "3");
  EXPECT_EQ(Var("all.fg.chara.id"), "fg.chara");
}

TEST_F(LayerTagsTest, ShiftJisFileNamesKeepTheirSecondBytes) {
  // "表" is 0x95 0x5C in Shift_JIS: its second byte is a backslash.
  Run("[lyc id=p width=1 height=1 color=FFFFFF]\n"
      "[lysave id=p file=\x95\x5c]\n"
      "[lysave id=p file=dir/\x95\x5c.bin]\n",
      false);
  // With utf8 false, the saved names come out as 表 in the file system, so the 0x5C byte was not
  // taken as a folder separator. The first file gets .png, and the second keeps .bin inside dir.
  EXPECT_TRUE(std::filesystem::exists(m_dir / "save" / "表.png"));
  EXPECT_TRUE(std::filesystem::exists(m_dir / "save" / "dir" / "表.bin"));
}

TEST(LayerHistoryTest, MergeAndRemoveByKeys) {
  CLayerHistory history;
  auto tag = [](const std::string& name, CParameterMap parameters) {
    return CScriptBlock(name, std::move(parameters), 1);
  };
  history.Append("p", tag("lyc", {{"id", "p"}}));
  // Merge looks for an lyevent entry whose mode and type match the new tag. click and drag make
  // two separate entries, and the second click merges into the first, adding x 1.
  history.Merge("p", tag("lyevent", {{"id", "p"}, {"type", "click"}, {"mode", "disable"}}),
                {"mode", "type"});
  history.Merge("p", tag("lyevent", {{"id", "p"}, {"type", "drag"}, {"mode", "disable"}}),
                {"mode", "type"});
  history.Merge("p",
                tag("lyevent", {{"id", "p"}, {"type", "click"}, {"mode", "disable"}, {"x", "1"}}),
                {"mode", "type"});
  const auto& list = history.Get("p");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[1].GetString("x"), "1") << "merged into the matching entry";
  // Remove drops the entry whose listed values match, here the drag one.
  history.Remove("p", "lyevent", {{"mode", "disable"}, {"type", "drag"}});
  ASSERT_EQ(history.Get("p").size(), 2u);
  EXPECT_EQ(history.Get("p")[1].GetString("type"), "click");
  // Move rekeys the records from p to q.p and rewrites their id.
  history.Move("p", "q.p");
  EXPECT_TRUE(history.Get("p").empty());
  EXPECT_EQ(history.Get("q.p")[0].GetString("id"), "q.p");
}

}  // namespace
}  // namespace velmora
