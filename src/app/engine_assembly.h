#pragma once
// The one place where the program puts its engine together: the engine is
// built with its start-up values and base services, then every subsystem of
// the program is created and attached in the order of the tag index, before
// the engine boots. The game window and the headless runner both come here,
// so a new subsystem (layers, graphics, animation, fonts, text, sound ...)
// adds one line to CreateSubsystems and is present in both.

#include <memory>
#include <vector>

#include "engine/engine_services.h"

namespace velmora {

class CVelmora;
class IAudioDevice;
class IEngineSubsystem;
class IPlatform;
class IWindow;

// What the subsystems are created from.
struct CSubsystemSources {
  IPlatform* platform = nullptr;
  // The game window; null in headless runs and before a window exists.
  IWindow* window = nullptr;
  bool headless = false;
  // Where the sound goes (null: a device that plays nothing).
  std::shared_ptr<IAudioDevice> audio;
};

// The program's subsystems, in the order they attach.
std::vector<std::shared_ptr<IEngineSubsystem>> CreateSubsystems(const CSubsystemSources& sources);

// The engine with every subsystem of the program attached, not yet booted.
std::unique_ptr<CVelmora> AssembleEngine(CEngineSettings settings, CEngineServices services,
                                         const CSubsystemSources& sources);

}  // namespace velmora
