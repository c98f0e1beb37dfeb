// The velmora program: parses the launcher's options, picks the platform
// backend and starts the game (see app/game_startup.h).
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/boot_check_window.h"
#include "app/game_startup.h"
#include "app/launcher_options.h"
#include "app/system_startup_services.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl/sdl_platform.h"

namespace {

constexpr int kExitUsage = 2;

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

  std::unique_ptr<IPlatform> platform;
  if (options.IsHeadless()) {
    platform = std::make_unique<CHeadlessPlatform>();
  } else {
    platform = std::make_unique<CSdlPlatform>();
  }
  CSystemStartupServices services;
  // Until the engine exists the main window is the boot check, which prints
  // what start-up found.
  CGameStartup startup(
      *platform, services,
      [&services] { return std::make_unique<CBootCheckWindow>(services, std::cout); }, std::cerr);
  return startup.Run(options);
}
