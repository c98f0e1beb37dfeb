// The demo played headless from start to end with its scripted input
// (games/demo/input), one run for each branch of its choice: the log shows
// no error, the game ends by itself before the run's last frame, music
// plays, and the screenshots of its key moments match golden pictures
// (tests/demo/golden). The same run from the demo's pack, and from the demo
// converted to Shift_JIS, gives the same pictures. The save menu saves in one
// run and loads in the next.
#include <map>
#include <sstream>

#include "../graphics/golden.h"
#include "demo_fixture.h"
#include "sound/sound_loaders.h"
#include "storage/encoding.h"
#include "storage/file_factory.h"

namespace velmora::demo_test {
namespace {

// Frames of a run: the scripted input ends well before this.
constexpr int kFrames = 5400;

struct SShot {
  int frame;
  std::string name;
};

// FRAME NAME lines of a .shots file; blank lines and # comments skipped.
std::vector<SShot> ReadShots(const std::string& route) {
  std::vector<SShot> shots;
  std::istringstream in(ReadText(kInput / (route + ".shots")));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    SShot shot;
    if (fields >> shot.frame >> shot.name) shots.push_back(shot);
  }
  return shots;
}

struct SRun {
  int status = -1;
  // The error lines of the log.
  std::vector<std::string> log;
  std::map<std::string, std::unique_ptr<CSurface>> shots;
  // Frames the run lasted, from the length of its sound (one engine frame
  // is 735 sample frames), and its loudest sample.
  int64_t frames = -1;
  int loudest = 0;
  // The variables at the end of the run (--dump-vars).
  std::string vars;
};

// Reads what the run played (--audio-out: 16-bit stereo).
void ReadAudio(const fs::path& path, SRun& run) {
  auto loaders = CSoundLoaders::CreateDefault(std::make_shared<CFileFactory>());
  SoundPtr sound;
  if (loaders->LoadByName(sound, path.string())) return;
  run.frames = sound->GetDataSize() / (735 * 4);
  std::vector<int16_t> samples(static_cast<size_t>(sound->GetDataSize()) / 2);
  const int32_t read = sound->Read(samples.data(), sound->GetDataSize());
  for (int32_t i = 0; i < read / 2; ++i) {
    run.loudest = std::max(run.loudest, std::abs(static_cast<int>(samples[static_cast<size_t>(i)])));
  }
}

// Plays `game` (a folder or a pack) headless with the input of `route` for
// `frames` frames, the log at level 1 (errors only), saves in `save` (by
// default a scratch folder of the run), the clock started at `start_time`
// (local, YYYY-MM-DDTHH:MM:SS) when one is given.
SRun Play(const fs::path& game, const std::string& route, const std::vector<SShot>& shots,
          const fs::path& work, int frames = kFrames, fs::path save = {},
          const std::string& start_time = {}) {
  if (save.empty()) save = work / "save";
  fs::create_directories(save);
  fs::create_directories(work / "runtime");
  std::string command = "env XDG_RUNTIME_DIR=" + Quote(work / "runtime") + " " +
                        VELMORA_BINARY_DIR "/src/velmora --headless --log-level 1 --frames " +
                        std::to_string(frames) + " --save-dir " + Quote(save) +
                        " --audio-out " + Quote(work / "audio.wav") + " --dump-vars " +
                        Quote(work / "vars.txt") + " --input " +
                        Quote(kInput / (route + ".txt"));
  if (!start_time.empty()) command += " --start-time " + start_time;
  for (const SShot& shot : shots) {
    command += " --screenshot " + std::to_string(shot.frame) + ":" +
               Quote(work / (shot.name + ".png"));
  }
  command += " " + Quote(game) + " >/dev/null 2>" + Quote(work / "log.txt");
  SRun run;
  run.status = RunCommand(command);
  std::istringstream log(ReadText(work / "log.txt"));
  for (std::string line; std::getline(log, line);) run.log.push_back(line);
  for (const SShot& shot : shots) run.shots[shot.name] = ReadPng(work / (shot.name + ".png"));
  ReadAudio(work / "audio.wav", run);
  run.vars = ReadText(work / "vars.txt");
  return run;
}

// The pixels in which two pictures differ.
int64_t CountDifferences(const CSurface& a, const CSurface& b) {
  EXPECT_EQ(a.GetWidth(), b.GetWidth());
  EXPECT_EQ(a.GetHeight(), b.GetHeight());
  if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return -1;
  int64_t differing = 0;
  for (int32_t y = 0; y < a.GetHeight(); ++y) {
    for (int32_t x = 0; x < a.GetWidth(); ++x) {
      differing += (a.GetPixel(x, y) & 0xFFFFFF) != (b.GetPixel(x, y) & 0xFFFFFF);
    }
  }
  return differing;
}

void ExpectSamePictures(const SRun& expected, const SRun& actual) {
  ASSERT_EQ(actual.status, 0);
  for (const auto& [name, picture] : expected.shots) {
    SCOPED_TRACE(name);
    const auto it = actual.shots.find(name);
    ASSERT_TRUE(it != actual.shots.end() && it->second && picture);
    EXPECT_EQ(CountDifferences(*picture, *it->second), 0);
  }
}

// The demo converted to Shift_JIS in `folder`: scripts, Lua and settings
// converted, the pictures and sounds the same files.
void WriteShiftJisGame(const fs::path& folder) {
  fs::create_directories(folder);
  for (const auto& entry : fs::directory_iterator(kGame)) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file()) continue;
    std::string bytes = ReadText(entry.path());
    if (name.ends_with(".iet") || name.ends_with(".ini") || name.ends_with(".lua")) {
      bytes = Utf8ToShiftJis(bytes);
      if (name == "system.ini") {
        const size_t at = bytes.find("CHARSET=UTF-8");
        ASSERT_NE(at, std::string::npos);
        bytes.replace(at, 13, "CHARSET=SHIFT_JIS");
      }
    }
    WriteText(folder / name, bytes);
  }
}

// The linter finds no parse messages in the demo's scripts, read from the
// folder and from the pack: its line tag is configured by tag.ini, its
// control structures pair up.
TEST(DemoScripts, PassTheLinterFromTheFolderAndThePack) {
  for (const fs::path& game : {kGame, kPack}) {
    SCOPED_TRACE(game.string());
    CScratch scratch("lint");
    const fs::path out = scratch.Path() / "out.txt";
    EXPECT_EQ(RunCommand(std::string(VELMORA_SCRIPT_TOOL) + " check " + Quote(game) + " >" +
                         Quote(out) + " 2>&1"),
              0);
    EXPECT_NE(ReadText(out).find(", 0 messages"), std::string::npos) << ReadText(out);
  }
}

class DemoPlayTest : public ::testing::TestWithParam<const char*> {};

TEST_P(DemoPlayTest, PlaysToTheEndWithoutErrorsAndMatchesTheGoldenPictures) {
  const std::string route = GetParam();
  CScratch scratch(route);
  std::vector<SShot> shots = ReadShots(route);
  // The last screenshot, after the end: the picture the game ended on, the
  // same on both routes.
  shots.push_back({kFrames - 1, "quit_screen"});
  const SRun run = Play(kGame, route, shots, scratch.Path());
  ASSERT_EQ(run.status, 0);

  for (const std::string& line : run.log) ADD_FAILURE() << "logged: " << line;
  // The game ended by itself, well before the run's last frame.
  EXPECT_GT(run.frames, 0);
  EXPECT_LT(run.frames, kFrames - 60);
  // The music was heard.
  EXPECT_GT(run.loudest, 1000);

  for (const SShot& shot : shots) {
    SCOPED_TRACE(shot.name);
    ASSERT_NE(run.shots.at(shot.name), nullptr);
    ExpectGoldenIn("tests/demo/golden", *run.shots.at(shot.name), shot.name);
  }
}

INSTANTIATE_TEST_SUITE_P(Routes, DemoPlayTest, ::testing::Values("stay", "home"),
                         [](const auto& test_info) { return std::string(test_info.param); });

TEST(DemoPlay, ThePackGivesTheSamePicturesAsTheFolder) {
  CScratch scratch("pack");
  const std::vector<SShot> shots = ReadShots("stay");
  const SRun folder = Play(kGame, "stay", shots, scratch.Path() / "folder");
  ASSERT_EQ(folder.status, 0);
  ASSERT_TRUE(fs::exists(kPack));
  // The pack stands alone in its folder: nothing is read from loose files.
  const SRun pack = Play(kPack, "stay", shots, scratch.Path() / "pack");
  ExpectSamePictures(folder, pack);
  EXPECT_EQ(folder.log.size(), pack.log.size());
  EXPECT_EQ(folder.frames, pack.frames);
}

// Shift_JIS is what most games are written in: the demo converted to it
// (scripts, Lua and settings; the pictures and sounds are the same files) plays
// the same.
TEST(DemoPlay, TheDemoInShiftJisGivesTheSamePictures) {
  CScratch scratch("sjis");
  const fs::path game = scratch.Path() / "game";
  WriteShiftJisGame(game);
  const std::vector<SShot> shots = ReadShots("stay");
  const SRun utf8 = Play(kGame, "stay", shots, scratch.Path() / "utf8");
  ASSERT_EQ(utf8.status, 0);
  const SRun sjis = Play(game, "stay", shots, scratch.Path() / "sjis");
  ExpectSamePictures(utf8, sjis);
  // Both logs report the same problems (none, once the demo runs cleanly);
  // a tag garbled by the conversion would show up here.
  EXPECT_EQ(utf8.log.size(), sjis.log.size());
  EXPECT_EQ(utf8.frames, sjis.frames);
}

// The save menu across two runs with one save folder. The first run saves
// into slot 2 from the menu (Escape at a click wait of the night scene) and
// closes it; the second opens the menu with the title's LOAD and loads the
// slot. Both arrive at the same picture and variables, and a click later at
// the same next page. The click-wait glyph animates on its own 800 ms clock
// (48 frames), so the load run's shots are taken at the same phase of it.
class DemoSaveMenuTest : public ::testing::TestWithParam<const char*> {};

// The variable `name` of a --dump-vars text ("name=value" lines), or "".
std::string DumpedVariable(const std::string& vars, const std::string& name) {
  std::istringstream lines(vars);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(name + "=")) return line.substr(name.size() + 1);
  }
  return {};
}

TEST_P(DemoSaveMenuTest, SavesInOneRunAndLoadsInTheNext) {
  const std::string charset = GetParam();
  CScratch scratch("savemenu-" + charset);
  fs::path game = kGame;
  if (charset == "shift_jis") {
    game = scratch.Path() / "game";
    WriteShiftJisGame(game);
  }
  const fs::path save = scratch.Path() / "save";
  const SRun saved = Play(game, "save", ReadShots("save"), scratch.Path() / "first", 4000, save,
                             "2026-04-01T09:30:00");
  ASSERT_EQ(saved.status, 0);
  for (const std::string& line : saved.log) ADD_FAILURE() << "first run logged: " << line;
  ASSERT_TRUE(fs::exists(save / "slot2.dat"));
  EXPECT_FALSE(fs::exists(save / "slot1.dat"));
  // The slot's thumbnail, and its date and line (the page's text so far, cut
  // to 13 characters and an ellipsis) kept for its button.
  const auto thumbnail = ReadPng(save / "slot2.png");
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->GetWidth(), 64);
  EXPECT_EQ(thumbnail->GetHeight(), 48);
  EXPECT_FALSE(fs::exists(save / "slot1.png"));
  std::string kept_line = "【レン】\"The sky …";
  if (charset == "shift_jis") kept_line = Utf8ToShiftJis(kept_line);
  EXPECT_EQ(DumpedVariable(saved.vars, "g.slot2line"), kept_line) << saved.vars;
  EXPECT_EQ(DumpedVariable(saved.vars, "g.slot2date"), "2026/04/01 09:30");

  const SRun loaded = Play(game, "load", ReadShots("load"), scratch.Path() / "second", 840, save);
  ASSERT_EQ(loaded.status, 0);
  for (const std::string& line : loaded.log) ADD_FAILURE() << "second run logged: " << line;

  // The menus: slot 2 shows SAVED right after the save, and to the next run.
  for (const auto* run : {&saved, &loaded}) {
    for (const auto& [name, picture] : run->shots) {
      if (!name.ends_with("_menu") && !name.ends_with("_saved")) continue;
      SCOPED_TRACE(name);
      ASSERT_NE(picture, nullptr);
      ExpectGoldenIn("tests/demo/golden", *picture, name);
    }
  }
  // The same picture where the save was made, the same variables (the route
  // chosen before the save among them), and the same page after one click.
  for (const auto& [first, second] : {std::pair{"after_save", "after_load"},
                                      std::pair{"next_page", "next_page"}}) {
    SCOPED_TRACE(second);
    ASSERT_TRUE(saved.shots.at(first) && loaded.shots.at(second));
    EXPECT_EQ(CountDifferences(*saved.shots.at(first), *loaded.shots.at(second)), 0);
  }
  EXPECT_NE(saved.vars.find("f.route=1\n"), std::string::npos) << saved.vars;
  EXPECT_EQ(loaded.vars, saved.vars);
}

INSTANTIATE_TEST_SUITE_P(Charsets, DemoSaveMenuTest, ::testing::Values("utf8", "shift_jis"),
                         [](const auto& test_info) { return std::string(test_info.param); });

}  // namespace
}  // namespace velmora::demo_test
