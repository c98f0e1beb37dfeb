// CSaveData in a running engine: the global-data rule, the wait a restored
// slot resumes with, the Lua hooks and the debug-skip snapshot.
#include "save/save_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../layers/fake_layers.h"
#include "../text/text_fixture.h"
#include "../sound/sound_fixture.h"
#include "engine_fixture.h"
#include "animation/subsystem/animation_subsystem.h"
#include "layers/layers_subsystem.h"
#include "save/save_subsystem.h"
#include "save/save_tables_part.h"
#include "sound/sound_subsystem.h"
#include "text/text_links.h"
#include "text/text_subsystem.h"
#include "text/text_tags.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class SaveDataTest : public EngineTest {
 protected:
  void StartWithSaves(const std::string& main) {
    m_save = std::make_shared<CSaveSubsystem>();
    m_subsystems.push_back(m_save);
    m_saves = m_dir / "saves";
    StartIn(main);
  }
  void StartIn(const std::string& main) {
    m_save_path = m_saves;
    Start(main, 2);
  }
  CSaveData& Data() { return *m_save->GetSaveData(); }

  std::shared_ptr<CSaveSubsystem> m_save;
  fs::path m_saves;
};

TEST_F(SaveDataTest, GlobalFileIsRewrittenOnlyWhenAGlobalVariableChanged) {
  StartWithSaves("[var name=g.a data=1][save][save][var name=g.a data=1][save][@]"
                 "[var name=g.a data=2][save][@]\n");
  RunFrames(2);
  ASSERT_TRUE(fs::exists(m_saves / "saveg.dat"));
  // Written once: no earlier version was kept as a backup.
  EXPECT_FALSE(fs::exists(m_saves / "saveg.dat.bak"));
  Click();
  RunFrames(2);
  EXPECT_TRUE(fs::exists(m_saves / "saveg.dat.bak"));
}

// The reason a slot resumes with: a pending wait condition resumes running
// at the saved position; a click wait resumes in the click wait.
TEST_F(SaveDataTest, RestoredSlotResumesWithTheSavedWait) {
  StartWithSaves("[var name=a data=1][wait time=100000][var name=b data=2][@][var name=c data=3]\n");
  RunFrames(2);
  ASSERT_EQ(m_engine->GetWaitReason(), kWaitCondition);
  Data().Save("waiting", false, false);
  RunFrames(1);
  ASSERT_TRUE(Data().Load("waiting", false));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitRunning);
  RunFrames(2);
  EXPECT_EQ(Var("b"), "2");
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitClick);
  Data().Save("click", false, false);
  m_engine->GetVariables().SetString("b", "changed");
  ASSERT_TRUE(Data().Load("click", false));
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitClick);
  EXPECT_EQ(Var("b"), "2");
  EXPECT_EQ(Var("c"), "");
  Click();
  EXPECT_EQ(Var("c"), "3");
  // A missing slot is no load, silently.
  EXPECT_FALSE(Data().Load("none", false));
}

TEST_F(SaveDataTest, FailingLuaHooksAreLoggedAndCleared) {
  StartWithSaves("[lua]function bad(p) error('no ' .. p.file) end\n"
                 "function good(p) seen = p.file end[/lua][@]\n");
  RunFrames(2);
  m_engine->GetHookName(CVelmora::kHookSave) = "bad";
  m_engine->GetHookName(CVelmora::kHookLoad) = "bad";
  Data().Save("slot", false, false);
  EXPECT_TRUE(Logged("[Lua] onSave bad: ")) << testing::PrintToString(m_host->lines);
  EXPECT_TRUE(m_engine->GetHookName(CVelmora::kHookSave).empty());
  // The save went on.
  EXPECT_TRUE(fs::exists(m_saves / "slot"));
  ASSERT_TRUE(Data().Load("slot", false));
  EXPECT_TRUE(Logged("[Lua] onLoad bad: "));
  EXPECT_TRUE(m_engine->GetHookName(CVelmora::kHookLoad).empty());
}

// The end of a debug skip: the whole state goes through memory and back,
// no file is written and no hook is called.
TEST_F(SaveDataTest, SnapshotRestoresInPlaceWithoutFiles) {
  StartWithSaves("[var name=a data=1][@][var name=b data=2]\n");
  RunFrames(2);
  m_engine->GetHookName(CVelmora::kHookSave) = "missing";
  Data().SnapshotAndRestore();
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitClick);
  EXPECT_EQ(Var("a"), "1");
  EXPECT_EQ(m_engine->GetHookName(CVelmora::kHookSave), "missing");
  EXPECT_FALSE(fs::exists(m_saves / "saveg.dat.bak"));
  Click();
  EXPECT_EQ(Var("b"), "2");
}

// The sound's part: looping music that played when the slot was saved
// plays again after a load, whatever played in between.
TEST_F(SaveDataTest, LoopingMusicPlaysAgainAfterALoad) {
  WriteFile("bgm.wav", MakeWave({}, Constant16(44100, 1000, 1000)));
  auto sound = std::make_shared<CSoundSubsystem>(nullptr, nullptr);
  m_subsystems.push_back(sound);
  StartWithSaves("[splay file=bgm.wav loop=1][@][sstop][@]\n");
  RunFrames(2);
  ASSERT_TRUE(sound->GetMusicInfo().has_value());
  ASSERT_TRUE(sound->GetMusicInfo()->playing);
  Data().Save("music", false, false);
  Click();
  RunFrames(1);
  EXPECT_FALSE(sound->GetMusicInfo()->playing);
  ASSERT_TRUE(Data().Load("music", false));
  EXPECT_TRUE(sound->GetMusicInfo()->playing);
  EXPECT_TRUE(sound->GetRecord().music_playing);
  EXPECT_EQ(sound->GetRecord().music.GetString("file"), "bgm.wav");
}

// A damaged global file at start-up: the backup is loaded and says so.
TEST_F(SaveDataTest, DamagedGlobalFileLoadsFromItsBackupAtStartUp) {
  StartWithSaves("[var name=g.n data=\"$g.n + 1\"][@]\n");
  RunFrames(2);
  Data().SaveGlobal(true);
  Data().SaveGlobal(true);
  m_engine.reset();
  std::ofstream(m_saves / "saveg.dat", std::ios::binary | std::ios::trunc) << "BOWG broken";
  m_host->lines.clear();
  StartIn("[var name=g.n data=\"$g.n + 1\"][@]\n");
  RunFrames(2);
  EXPECT_EQ(Var("g.n"), "2");
  EXPECT_TRUE(Logged("saveg.dat.bak")) << testing::PrintToString(m_host->lines);
  EXPECT_TRUE(fs::exists(m_saves / "saveg.dat.damaged"));
}

// A pending block stored with a slot runs, in the next run, once the slot's
// state stands again (the variables it reads are the slot's), and under the
// restoring wait, so the wait it asks for is not started.
TEST_F(SaveDataTest, PendingBlockRunsOnceTheSlotIsRestored) {
  StartWithSaves("[var name=a data=1][@][var name=b data=2][@]\n");
  RunFrames(2);
  auto pending = std::make_shared<CScriptBlock>("var", "name", "p", 0);
  pending->SetString("data", "$a + 1");
  Data().GetTables()->SetPendingBlock(pending);
  Data().Save("slot", false, false);
  m_engine.reset();
  StartIn("[var name=a data=7][@]\n");
  RunFrames(2);
  ASSERT_TRUE(Data().Load("slot", false));
  EXPECT_EQ(Var("p"), "2");
  EXPECT_EQ(m_engine->GetWaitReason(), kWaitClick);
  ASSERT_NE(Data().GetTables()->GetPendingBlock(), nullptr);
  EXPECT_EQ(Data().GetTables()->GetPendingBlock()->GetName(), "var");
  // A slot stored without one leaves none.
  Data().GetTables()->SetPendingBlock(nullptr);
  Data().Save("plain", false, false);
  Data().GetTables()->SetPendingBlock(pending);
  ASSERT_TRUE(Data().Load("plain", false));
  EXPECT_EQ(Data().GetTables()->GetPendingBlock(), nullptr);
}

// The top-level layers (message layers) standing in the picture come back
// with a slot; one put in since, which the slot does not name, leaves it.
TEST_F(SaveDataTest, TopLevelLayersNotInTheSlotLeaveThePicture) {
  auto layers = std::make_shared<CLayersSubsystem>(std::make_shared<CFakeFactory>(),
                                                   std::make_shared<CFakeImages>(), nullptr);
  m_subsystems.push_back(layers);
  StartWithSaves("[lyc id=bg width=4 height=4 color=ff0000][@]\n");
  RunFrames(2);
  CLayerTree& tree = *layers->GetTree();
  const auto put_in_root = [&tree](const std::string& name) {
    VelmoraLayerPtr layer = tree.MakeLayer(std::make_shared<CDisplayObject>(), false);
    tree.SetTopLayer(name, layer, true);
    tree.GetRoot()->SetChild(name, layer);
  };
  put_in_root("saved");
  Data().Save("slot", false, false);
  put_in_root("late");
  ASSERT_TRUE(Data().Load("slot", false));
  EXPECT_NE(tree.GetRoot()->FindChild("bg"), nullptr);
  EXPECT_NE(tree.GetRoot()->FindChild("saved"), nullptr);
  EXPECT_EQ(tree.GetRoot()->FindChild("late"), nullptr);
}

// Every backlog setting comes back with a slot, into a run that has set
// none of them.
TEST_F(SaveDataTest, BacklogSettingsComeBackWithTheSlot) {
  auto text = std::make_shared<CTextSubsystem>(nullptr, [] { return MakeBoxRenderer(); });
  m_subsystems.push_back(std::make_shared<CAnimationSubsystem>());
  m_subsystems.push_back(text);
  StartWithSaves("[chgmsg id=m][backlog allow=1 includefont=1 messagelayer=bl hide=a,b "
                 "layer=icon][backloglayer write=0][chgmsg id=m][@]\n");
  RunFrames(2);
  Data().Save("slot", true, false);
  m_engine.reset();
  StartIn("[chgmsg id=m][@]\n");
  RunFrames(2);
  ASSERT_TRUE(Data().Load("slot", false));
  CTextLinks& links = *text->GetLinks();
  EXPECT_EQ(links.GetBacklogLayerName(), "bl");
  EXPECT_TRUE(links.GetIncludeFont());
  EXPECT_TRUE(m_engine->IsBacklogAllowed());
  EXPECT_EQ(links.GetHideList(), (std::vector<std::string>{"a", "b"}));
  ASSERT_EQ(links.GetIconInfos().count("m"), 1u);
  EXPECT_TRUE(links.GetIconInfos()["m"].on);
  EXPECT_EQ(links.GetIconInfos()["m"].layer, "icon");
  EXPECT_FALSE(text->GetTags()->GetBacklogWrite());
}

}  // namespace
}  // namespace velmora
