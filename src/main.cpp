// The velmora program: parses the launcher's options, picks the platform
// backend and starts the game (see app/game_startup.h).
#include <algorithm>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/boot_check_window.h"
#include "app/engine_window.h"
#include "app/game_startup.h"
#include "app/launcher_options.h"
#include "app/system_startup_services.h"
#include "platform/environment.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"
#include "storage/clock_time.h"
#include "storage/encoding.h"
#include "storage/file.h"

namespace {

constexpr int kExitUsage = 2;

// Reads the headless runner's input file (a path of the shell, not of the
// game); true on failure with the reason on standard error.
bool ReadInputFile(const std::string& path, velmora::CScriptedInput& input) {
  velmora::CFile file;
  file.SetEncoding(velmora::kEncodingUtf8);
  if (file.Open(velmora::GetAbsolutePath(path))) {
    std::cerr << "velmora: cannot read the input file '" << path << "'\n";
    return true;
  }
  const int32_t size = file.GetSize();
  std::string text(static_cast<size_t>(size > 0 ? size : 0), '\0');
  text.resize(static_cast<size_t>(std::max(file.Read(text.data(), size), 0)));
  if (input.Parse(text, path)) {
    std::cerr << "velmora: " << input.GetError() << '\n';
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace velmora;
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  CLauncherOptions options;
  if (options.Parse(arguments)) {
    std::cerr << options.GetError() << '\n';
    return kExitUsage;
  }
  if (options.WantsHelp()) {
    std::cout << CLauncherOptions::GetHelpText("velmora");
    return 0;
  }
  if (options.WantsVersion()) {
    std::cout << CLauncherOptions::GetVersionText();
    return 0;
  }

  CEngineRunOptions run;
  run.headless = options.IsHeadless();
  run.frames = options.GetFrames();
  const std::optional<int64_t> start_time = FromLocalTime(options.GetStartTime());
  if (!start_time) {
    std::cerr << "velmora: the start time cannot be represented here\n";
    return kExitUsage;
  }
  run.start_time = *start_time;
  if (options.GetInputFile() && ReadInputFile(*options.GetInputFile(), run.input)) {
    return kExitUsage;
  }
  if (options.GetDumpFile()) {
    // Relative to where the player started the program, not to the game.
    run.dump_file =
        *options.GetDumpFile() == "-" ? std::string("-") : GetAbsolutePath(*options.GetDumpFile());
  }

  if (options.GetRecordFile()) run.record_file = GetAbsolutePath(*options.GetRecordFile());
  if (options.GetAudioOutFile()) run.audio_out = GetAbsolutePath(*options.GetAudioOutFile());
  for (const CLauncherOptions::CScreenshot& shot : options.GetScreenshots()) {
    run.screenshots.push_back({shot.frame, GetAbsolutePath(shot.file)});
  }

  std::unique_ptr<IPlatform> platform;
  if (!options.IsHeadless()) {
    platform = std::make_unique<CSdlPlatform>();
    if (!platform->HasDisplay() && !options.WantsCheck()) {
      // No display: run as the headless runner does rather than fail.
      std::cerr << "velmora: no display could be opened; running headless\n";
      platform.reset();
      run.headless = true;
    }
  }
  if (!platform) {
    // The virtual desktop is at least the game's size: a headless run keeps
    // the game's size whatever screen the game was made for.
    platform = std::make_unique<CHeadlessPlatform>(
        std::cerr, CHeadlessPlatform::kDefaultScreenWidth, CHeadlessPlatform::kDefaultScreenHeight,
        true);
  }
  CSystemStartupServices services;
  CGameStartup::MainWindowFactory create_window;
  if (options.WantsCheck()) {
    create_window = [&services] { return std::make_unique<CBootCheckWindow>(services, std::cout); };
  } else {
    create_window = [&platform, &run] {
      return std::make_unique<CEngineWindow>(*platform, std::move(run), std::cout, std::cerr);
    };
  }
  CGameStartup startup(*platform, services, create_window, std::cerr);
  return startup.Run(options);
}
