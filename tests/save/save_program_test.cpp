// Saves across runs of the program: two headless runs of one game on one
// save folder, in both charsets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "graphics/png.h"
#include "program_fixture.h"
#include "../text/test_font.h"

namespace velmora {
namespace {

namespace fs = std::filesystem;

class SaveProgramTest : public CProgramTest {
 protected:
  SaveProgramTest() : CProgramTest("save") {}

  fs::path SaveDir() const { return m_root / "saves"; }
  // One run on the save folder; the variables it ended with.
  std::map<std::string, std::string> RunWithSaves(const std::string& options,
                                                  const std::string& dump) {
    EXPECT_TRUE(RunProgram("--save-dir " + SaveDir().string() + " --dump-vars " +
                           (m_root / dump).string() + " " + options))
        << ReadText(m_root / "err.txt");
    return ReadVariables(m_root / dump);
  }
  std::string Err() const { return ReadText(m_root / "err.txt"); }
};

TEST_P(SaveProgramTest, GlobalAndSystemDataAndReadHistorySurviveRestarts) {
  WriteSystemIni(64, 48, "");
  Write("main.iet", Script("[var name=f.seen data=\"$s.status.alreadyread\"]"
                           "[var name=g.count data=\"$g.count + 1\"]"
                           "[var name=s.runs data=\"$s.runs + 1\"]"
                           "[var name=g.名前 data=はい]\n"));
  auto first = RunWithSaves("", "first.txt");
  EXPECT_EQ(first["g.count"], "1");
  EXPECT_EQ(first["f.seen"], "0");
  EXPECT_TRUE(fs::exists(SaveDir() / "saveg.dat"));
  EXPECT_TRUE(fs::exists(SaveDir() / "system.dat"));
  auto second = RunWithSaves("", "second.txt");
  EXPECT_EQ(second["g.count"], "2");
  EXPECT_EQ(second["s.runs"], "2");
  EXPECT_EQ(second[Script("g.名前")], Script("はい"));
  // The read history came back: the first block was read in the first run.
  EXPECT_EQ(second["f.seen"], "1");
}

TEST_P(SaveProgramTest, NoSaveWritesNothing) {
  WriteSystemIni(64, 48, "NO_SAVE=1");
  Write("main.iet", Script("[var name=g.count data=\"$g.count + 1\"][save file=slot1][@]\n"));
  RunWithSaves("--frames 5", "first.txt");
  auto second = RunWithSaves("--frames 5", "second.txt");
  EXPECT_EQ(second["g.count"], "1");
  EXPECT_TRUE(!fs::exists(SaveDir()) || fs::is_empty(SaveDir()));
}

// Run 1 draws a scene, saves at a click wait and stops there; run 2 loads
// the slot and stands at the same wait with the same picture and variables,
// then goes on from there.
TEST_P(SaveProgramTest, SlotSavedAtAClickWaitLoadsInTheNextRun) {
  WriteSystemIni(64, 48, "");
  const std::string scene =
      "[lyc id=bg width=64 height=48 color=203040][lyc id=fg width=20 height=10 color=ff0000]"
      "[lyprop id=fg left=10 top=20][flip]\n";
  Write("main.iet", Script("[if estimate=\"$g.saved == 1\"][load file=スロット1.dat][/if]\n" + scene +
                           "[var name=a data=あ][var name=g.saved data=1][save file=スロット1.dat]"
                           "[var name=b data=2]"
                           "[var name=f.exists system=file_exists save=1 file=スロット1.dat][@]"
                           "[var name=c data=3][@]\n"));
  auto first = RunWithSaves("--frames 10 --screenshot 9:" + (m_root / "first.png").string(),
                            "first.txt");
  EXPECT_EQ(first["b"], "2");
  EXPECT_EQ(first.count("c"), 0u);
  // The var tag's file queries find the slot by the script's name.
  EXPECT_EQ(first["f.exists"], "1");
  // The slot is stored under its readable name.
  EXPECT_TRUE(fs::exists(SaveDir() / "スロット1.dat"));

  // Run 2 starts without the scene: only the slot can bring it back.
  Write("input.txt", "20 click\n");
  auto second = RunWithSaves("--frames 30 --input " + (m_root / "game" / "input.txt").string() +
                                 " --screenshot 9:" + (m_root / "second.png").string(),
                             "second.txt");
  EXPECT_EQ(second["a"], Script("あ"));
  EXPECT_EQ(second["b"], "2");
  EXPECT_EQ(second["c"], "3");
  const auto picture = ReadPng(m_root / "first.png");
  const auto restored = ReadPng(m_root / "second.png");
  ASSERT_EQ(picture->GetWidth(), restored->GetWidth());
  ASSERT_EQ(picture->GetHeight(), restored->GetHeight());
  EXPECT_EQ(ReadAll(m_root / "first.png"), ReadAll(m_root / "second.png"));
  ExpectGoldenIn("tests/save/golden", *picture, "click_wait_scene");
}

// The message layer comes back with the text of its page, shown whole, and
// with its text effects.
TEST_P(SaveProgramTest, MessageTextComesBackWithTheSlot) {
  const std::vector<uint8_t> font = TestFont(Utf8());
  Write("vtest_16.rft", std::string(font.begin(), font.end()));
  WriteSystemIni(160, 60, "");
  Write("main.iet",
        Script("[if estimate=\"$g.saved == 1\"][load file=slot][/if]\n"
               "[lyc id=bg width=160 height=60 color=203040]\n"
               "[fontdefault face=vtest size=16 rubysize=0 width=140 height=50 left=10 top=5 "
               "color=ffcc00]\n"
               "[chgmsg id=msg layered=1]\n"
               "[scetween mode=add type=in param=alpha diff=-255 time=1 delay=100][flip]\n"
               "あいうえお。[var name=g.saved data=1][save file=slot]かきく@\n"
               "けこ@\n"));
  RunWithSaves("--frames 60 --screenshot 59:" + (m_root / "first.png").string(), "first.txt");
  auto second =
      RunWithSaves("--frames 60 --screenshot 59:" + (m_root / "second.png").string() +
                       " --screenshot 2:" + (m_root / "appearing.png").string(),
                   "second.txt");
  EXPECT_EQ(second["s.current_message_layer"], "msg");
  EXPECT_EQ(ReadAll(m_root / "first.png"), ReadAll(m_root / "second.png"));
  ExpectGoldenIn("tests/save/golden", *ReadPng(m_root / "second.png"), "message_text");
  // The restored page is shown whole at once, and the text after the saved
  // point appears with the layer's restored effect, a character at a time.
  ExpectGoldenIn("tests/save/golden", *ReadPng(m_root / "appearing.png"), "message_text_appearing");
}

// Automatic-save mode 2 writes "autosave.dat" at every click wait; the slot
// resumes in the click wait.
TEST_P(SaveProgramTest, AutosaveAtClickWaitResumesInTheWait) {
  WriteSystemIni(64, 48, "");
  Write("main.iet", Script("[if estimate=\"$g.saved == 1\"][load file=autosave.dat][/if]\n"
                           "[autosave allow=2][var name=g.saved data=1][var name=a data=1][@]\n"
                           "[var name=b data=2][@]\n"));
  RunWithSaves("--frames 10", "first.txt");
  ASSERT_TRUE(fs::exists(SaveDir() / "autosave.dat"));
  // No click: still waiting at the first click wait.
  auto waiting = RunWithSaves("--frames 10", "waiting.txt");
  EXPECT_EQ(waiting["a"], "1");
  EXPECT_EQ(waiting.count("b"), 0u);
}

// Closing the window saves "autosave.dat" in automatic-save modes 1 and 2;
// a run that ends by its frame limit is no close.
TEST_P(SaveProgramTest, WindowCloseSavesTheAutomaticSlot) {
  WriteSystemIni(64, 48, "");
  Write("main.iet", Script("[if estimate=\"$g.saved == 1\"][load file=autosave.dat][/if]\n"
                           "[autosave allow=1][var name=g.saved data=1][var name=a data=1][@]\n"
                           "[var name=b data=2][@]\n"));
  RunWithSaves("--frames 10", "limit.txt");
  EXPECT_FALSE(fs::exists(SaveDir() / "autosave.dat"));
  Write("input.txt", "3 click\n8 close\n");
  RunWithSaves("--frames 20 --input " + (m_root / "game" / "input.txt").string(), "closed.txt");
  ASSERT_TRUE(fs::exists(SaveDir() / "autosave.dat"));
  // The next run goes on where the window was closed.
  auto next = RunWithSaves("--frames 10", "next.txt");
  EXPECT_EQ(next["b"], "2");
}

// A tag, or a whole line, inserted before the saved position between the
// runs: the position is found again and the repair is reported.
TEST_P(SaveProgramTest, EditedScriptLoadsWithTheRepairMessage) {
  WriteSystemIni(64, 48, "");
  const std::string head = "[if estimate=\"$g.saved == 1\"][load file=slot][/if]\n";
  const std::string saved = head + "[var name=g.saved data=1][save file=slot]\n";
  struct Case {
    const char* what;
    const char* edited;
  };
  const Case cases[] = {
      {"tag on the line", "[var name=x data=1][var name=b data=2][@][var name=c data=3]\n"},
      {"whole line", "[var name=x data=1]\n[var name=b data=2][@][var name=c data=3]\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(SaveDir());
    Write("main.iet", Script(saved + "[var name=b data=2][@][var name=c data=3]\n"));
    RunWithSaves("--frames 5", "first.txt");
    Write("main.iet", Script(saved + c.edited));
    auto second = RunWithSaves("--frames 5 --log-level 2", "second.txt");
    // The log reaches standard error in UTF-8 whatever the game's charset.
    EXPECT_NE(Err().find("ロードデータを自己修復しました file:main.iet index:4->5"),
              std::string::npos)
        << Err();
    EXPECT_EQ(second["b"], "2");
    EXPECT_EQ(second.count("x"), 0u);
  }
}

// The subsystems' own parts of a slot: the click-wait glyph settings, where
// a frame animation stood and the backlog settings. Run 2 starts with none of it.
TEST_P(SaveProgramTest, SubsystemSettingsComeBackWithTheSlot) {
  const std::vector<uint8_t> font = TestFont(Utf8());
  Write("vtest_16.rft", std::string(font.begin(), font.end()));
  // Four frames of an animation, a second each, each of its own colour.
  const uint32_t colors[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  for (int i = 0; i < 4; ++i) {
    CSurface square;
    ASSERT_FALSE(square.Create(8, 8, kFormatOpaque, 0));
    square.Fill(0xFF000000u | colors[i]);
    std::vector<uint8_t> bytes;
    ASSERT_FALSE(CPng::Save(square, bytes));
    Write("f" + std::to_string(i) + ".png", std::string(bytes.begin(), bytes.end()));
  }
  WriteSystemIni(64, 48, "");
  Write("main.iet",
        Script("[fontdefault face=vtest size=16 rubysize=0 width=60 height=20 left=2 top=2 "
               "color=ffcc00]\n"
               "[if estimate=\"$g.saved == 1\"][load file=slot][/if]\n"
               "[lyc id=bg width=64 height=48 color=203040]\n"
               "[chgmsg id=msg layered=1]\n"
               "[lyc id=mark width=6 height=6 color=ffff00][lyprop id=mark visible=0 left=50 "
               "top=36]\n"
               "[glyph layer=mark]\n"
               "[anime id=sprite mode=init file=f0.png][anime id=sprite mode=add file=f1.png time=1000]"
               "[anime id=sprite mode=add file=f2.png time=2000]"
               "[anime id=sprite mode=add file=f3.png time=3000][anime id=sprite mode=end time=4000]"
               "[lyprop id=sprite left=4 top=30]\n"
               "[backloglayer write=0][flip][wait time=2200]\n"
               "[var name=g.saved data=1][save file=slot]あ[rp]い"
               "[var name=pages system=get_backlog_size][@]\n"));
  auto first = RunWithSaves("--frames 140 --screenshot 139:" + (m_root / "first.png").string(),
                            "first.txt");
  EXPECT_EQ(first["pages"], "0");
  auto second = RunWithSaves("--frames 12 --screenshot 11:" + (m_root / "second.png").string(),
                             "second.txt");
  // rp wrote no page: the backlog settings came back.
  EXPECT_EQ(second["pages"], "0");
  // The glyph shows and the animation stands at its third frame.
  EXPECT_EQ(ReadAll(m_root / "first.png"), ReadAll(m_root / "second.png"));
  ExpectGoldenIn("tests/save/golden", *ReadPng(m_root / "second.png"), "subsystem_settings");
}

// A load with a transition: the restored picture comes in through it over
// the picture on screen, and stands whole once it has ended.
TEST_P(SaveProgramTest, LoadWithATransitionBringsTheRestoredPictureIn) {
  WriteSystemIni(64, 48, "");
  Write("main.iet",
        Script("[if estimate=\"$g.saved == 1\"][lyc id=bg width=64 height=48 color=00c000]"
               "[flip][load file=セーブ1.dat type=1 time=1000][/if]\n"
               "[lyc id=bg width=64 height=48 color=203040][lyc id=fg width=20 height=10 "
               "color=ff0000][lyprop id=fg left=10 top=20][flip]\n"
               "[var name=g.saved data=1][save file=セーブ1.dat][@]\n"));
  RunWithSaves("--frames 5 --screenshot 4:" + (m_root / "saved.png").string(), "first.txt");
  RunWithSaves("--frames 90 --screenshot 30:" + (m_root / "halfway.png").string() +
                   " --screenshot 89:" + (m_root / "restored.png").string(),
               "second.txt");
  ExpectGoldenIn("tests/save/golden", *ReadPng(m_root / "halfway.png"), "load_transition_halfway");
  EXPECT_EQ(ReadAll(m_root / "saved.png"), ReadAll(m_root / "restored.png"));
  // A transition that cannot start (its rule image is missing) shows the
  // restored picture at once instead of leaving it unseen.
  Write("main.iet", Script("[if estimate=\"$g.saved == 1\"][lyc id=bg width=64 height=48 "
                           "color=00c000][flip][load file=セーブ1.dat type=2 rule=none.png "
                           "time=1000][/if]\n"));
  RunWithSaves("--frames 5 --screenshot 4:" + (m_root / "no_rule.png").string(), "third.txt");
  EXPECT_EQ(ReadAll(m_root / "saved.png"), ReadAll(m_root / "no_rule.png"));
}

// An endless tween goes on from where it stood when the slot was saved,
// not from its start.
TEST_P(SaveProgramTest, EndlessTweenGoesOnFromWhereItStood) {
  WriteSystemIni(64, 48, "");
  Write("main.iet",
        Script("[if estimate=\"$g.saved == 1\"][load file=動き][/if]\n"
               "[lyc id=box width=4 height=4 color=ffffff]"
               "[lytween id=box param=left from=0 to=40 time=2000 loop=-1][flip][wait time=1000]\n"
               "[var name=g.saved data=1][save file=動き][wait time=100]"
               "[var name=pos system=get_layer_info id=box][@]\n"));
  auto first = RunWithSaves("--frames 90", "first.txt");
  auto second = RunWithSaves("--frames 20", "second.txt");
  const int saved = std::stoi(first["pos.left"]);
  ASSERT_GE(saved, 18);
  ASSERT_LE(saved, 26);
  EXPECT_NEAR(std::stoi(second["pos.left"]), saved, 1);
}

INSTANTIATE_TEST_SUITE_P(Charsets, SaveProgramTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
