// --record in a real window: the game runs inside the test program on the
// SDL backend (its dummy video driver) and gets raw SDL events at chosen
// frames, as a desktop sends them: the mouse, keys, typed text, an input
// method's composition and a finger. The recording then replays headless
// (the program itself) to the same pictures and the same variables. Every
// game runs in UTF-8 and in Shift_JIS.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "app/variable_dump.h"
#include "engine/velmora.h"
#include "graphics/png.h"
#include "graphics/screen_service.h"
#include "in_process_game.h"
#include "platform/sdl/sdl_platform.h"
#include "program_fixture.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// The game's window: at the game's size the window pixels are game pixels.
constexpr int kWidth = 320;
constexpr int kHeight = 240;
constexpr int64_t kEndFrame = 80;

// The raw events of one frame, made once the window exists.
using FrameEvents = std::multimap<int64_t, std::function<SDL_Event(Uint32 window)>>;

SDL_Event Motion(int x, int y, Uint32 window) {
  SDL_Event raw{};
  raw.type = SDL_MOUSEMOTION;
  raw.motion.windowID = window;
  raw.motion.x = x;
  raw.motion.y = y;
  return raw;
}

SDL_Event Button(bool down, Uint32 window) {
  SDL_Event raw{};
  raw.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  raw.button.windowID = window;
  raw.button.button = SDL_BUTTON_LEFT;
  raw.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  return raw;
}

SDL_Event Key(SDL_Scancode code, bool down, Uint32 window) {
  SDL_Event raw{};
  raw.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  raw.key.windowID = window;
  raw.key.keysym.scancode = code;
  raw.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  return raw;
}

SDL_Event Text(const char* utf8, bool composing, Uint32 window) {
  SDL_Event raw{};
  raw.type = composing ? SDL_TEXTEDITING : SDL_TEXTINPUT;
  char* into = raw.text.text;
  if (composing) {
    raw.edit.windowID = window;
    into = raw.edit.text;
  } else {
    raw.text.windowID = window;
  }
  // The event is zeroed: the text stays terminated.
  std::memcpy(into, utf8,
              std::min(std::strlen(utf8), static_cast<size_t>(SDL_TEXTINPUTEVENT_TEXT_SIZE - 1)));
  return raw;
}

// Game coordinates chosen so that x / 320 and y / 240 are exact.
SDL_Event Finger(Uint32 type, int x, int y, Uint32 window) {
  SDL_Event raw{};
  raw.type = type;
  raw.tfinger.fingerId = 0;
  raw.tfinger.x = static_cast<float>(x) / kWidth;
  raw.tfinger.y = static_cast<float>(y) / kHeight;
  raw.tfinger.windowID = window;
  return raw;
}

class SdlRecordTest : public CProgramTest {
 protected:
  SdlRecordTest() : CProgramTest("sdlrecord") {}

  void SetUp() override {
    CProgramTest::SetUp();
    // ctest sets them; a direct run of the test program gets them here.
    ::setenv("SDL_VIDEODRIVER", "dummy", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    WritePicture("bg.png", 200, 20, 0xFF406080);
    WritePicture("knob.png", 20, 20, 0xFFE0C040);
  }
};

TEST_P(SdlRecordTest, ASessionInAWindowReplaysHeadless) {
  WriteSystemIni(kWidth, kHeight, "NO_SAVE=1");
  Write("main.iet",
        Script("[var name=f.vol data=50]\n"
               "[slider id=vol x=60 y=40 width=1 background_path=bg.png "
               "controller_path=knob.png var_min=0 var_max=100 var_name=f.vol]\n"
               "[ime type=field left=40 top=160 width=240 height=24 default=\"名\" "
               "varname=f.name]\n"
               "[var name=f.after data=1]\n"
               "*idle\n[stop]\n[jump label=\"idle\"]\n"));
  // A drag by the mouse, one by a finger, typing with a composition, a
  // wheel step and the Return that ends the entry (after its guard second).
  FrameEvents events;
  const auto at = [&events](int64_t frame, std::function<SDL_Event(Uint32)> make) {
    events.emplace(frame, std::move(make));
  };
  at(5, [](Uint32 window) { return Motion(160, 50, window); });
  at(5, [](Uint32 window) { return Button(true, window); });
  at(7, [](Uint32 window) { return Motion(120, 50, window); });
  at(9, [](Uint32 window) { return Motion(121, 51, window); });
  at(11, [](Uint32 window) { return Button(false, window); });
  at(20, [](Uint32 window) { return Finger(SDL_FINGERDOWN, 80, 45, window); });
  at(22, [](Uint32 window) { return Finger(SDL_FINGERMOTION, 250, 45, window); });
  at(24, [](Uint32 window) { return Finger(SDL_FINGERUP, 250, 45, window); });
  at(30, [](Uint32 window) { return Text("太郎", false, window); });
  at(32, [](Uint32 window) { return Text("じろう", true, window); });
  at(34, [](Uint32 window) { return Text("", true, window); });
  at(35, [](Uint32 window) { return Text("次", false, window); });
  at(36, [](Uint32 window) { return Key(SDL_SCANCODE_BACKSPACE, true, window); });
  at(37, [](Uint32 window) { return Key(SDL_SCANCODE_BACKSPACE, false, window); });
  at(40, [](Uint32 window) {
    SDL_Event raw{};
    raw.type = SDL_MOUSEWHEEL;
    raw.wheel.windowID = window;
    raw.wheel.y = 1;
    return raw;
  });
  at(70, [](Uint32 window) { return Key(SDL_SCANCODE_RETURN, true, window); });
  at(71, [](Uint32 window) { return Key(SDL_SCANCODE_RETURN, false, window); });
  // Pictures after these frames, taken at the start of the next one.
  const int64_t shots[] = {15, 33, 79};

  const std::string recording = (m_root / "recorded.txt").string();
  CEngineRunOptions run;
  run.record_file = recording;
  std::string window_vars;
  CSdlPlatform sdl;
  ASSERT_TRUE(sdl.HasDisplay()) << "SDL's dummy video driver did not start";
  CWatchedPlatform platform(sdl);
  CInProcessGame game;
  int failures = 0;
  platform.SetFrameHook([&](int64_t frame) {
    CEngineWindow* window = game.GetWindow();
    CVelmora* engine = window ? window->GetEngine() : nullptr;
    if (!engine) return;
    for (int64_t shot : shots) {
      if (shot + 1 != frame) continue;
      // The frame just updated, drawn whether or not the frame timer let
      // the window draw it.
      const std::shared_ptr<IScreenService>& screen = engine->GetServices().screen;
      screen->RenderFrame();
      const std::string file = (m_root / ("window-" + std::to_string(shot) + ".png")).string();
      failures += CPng::SaveFile(screen->GetFrame(), file, kEncodingUtf8) ? 1 : 0;
    }
    // The window's id, which finger events carry.
    Uint32 id = 0;
    for (Uint32 candidate = 1; candidate < 64 && id == 0; ++candidate) {
      if (SDL_GetWindowFromID(candidate)) id = candidate;
    }
    const auto [first, last] = events.equal_range(frame);
    for (auto it = first; it != last; ++it) {
      SDL_Event raw = it->second(id);
      raw.common.timestamp = SDL_GetTicks();
      failures += SDL_PushEvent(&raw) == 1 ? 0 : 1;
    }
    if (frame == kEndFrame) {
      window_vars = FormatVariableDump(engine->GetVariables());
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      failures += SDL_PushEvent(&quit) == 1 ? 0 : 1;
    }
  });
  EXPECT_EQ(game.Run(platform, std::move(run), {(m_root / "game").string()}), 0) << game.GetLog();
  EXPECT_EQ(failures, 0);

  // The recording has the events at the frames they were sent, in game
  // coordinates.
  const std::string recorded = ReadText(recording);
  for (const char* line : {"5 move 160 50\n5 mousedown\n", "11 mouseup\n", "20 touch down 0 80 45\n",
                           "22 touch move 0 250 45\n", "30 text 太郎\n", "32 compose じろう\n",
                           "34 compose\n", "36 keydown BackSpace\n", "40 wheel up\n",
                           "70 keydown Return\n"}) {
    EXPECT_NE(recorded.find(line), std::string::npos) << line << " in\n" << recorded;
  }

  // Played again headless for as many frames as the window ran.
  std::string options = "--frames " + std::to_string(kEndFrame) + " --input " + recording +
                        " --dump-vars " + (m_root / "again.txt").string();
  for (int64_t shot : shots) {
    options += " --screenshot " + std::to_string(shot) + ":" +
               (m_root / ("again-" + std::to_string(shot) + ".png")).string();
  }
  ASSERT_TRUE(RunProgram(options)) << ReadText(m_root / "err.txt");
  // The game's own variables (the system ones tell the backends apart).
  const auto game_vars = [](const std::string& dump) {
    std::map<std::string, std::string> vars;
    std::istringstream lines(dump);
    std::string line;
    while (std::getline(lines, line)) {
      if (line.rfind("f.", 0) == 0) vars[line.substr(0, line.find('='))] = line;
    }
    return vars;
  };
  const auto in_window = game_vars(window_vars);
  EXPECT_EQ(game_vars(ReadText(m_root / "again.txt")), in_window);
  // The drags and the typing reached the game: the finger left the knob at
  // the end, the entry ended with 名太郎 (次 was typed and removed).
  ASSERT_EQ(in_window.count("f.after"), 1u) << window_vars;
  EXPECT_EQ(in_window.at("f.vol"), "f.vol=100");
  EXPECT_EQ(in_window.at("f.name"), "f.name=" + Script("名太郎"));
  for (int64_t shot : shots) {
    SCOPED_TRACE(shot);
    const std::string name = std::to_string(shot) + ".png";
    EXPECT_EQ(ReadAll(m_root / ("again-" + name)), ReadAll(m_root / ("window-" + name)));
  }
  // The pictures show the game changing (the knob, the typed name).
  EXPECT_NE(ReadAll(m_root / "window-15.png"), ReadAll(m_root / "window-79.png"));
}

INSTANTIATE_TEST_SUITE_P(Charsets, SdlRecordTest, ::testing::Bool(), CharsetName);

}  // namespace
}  // namespace velmora
