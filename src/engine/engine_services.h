#pragma once
// The start-up values and the service facades an engine is built with. A
// subsystem publishes its facades here when it attaches (engine_context.h);
// the frame loop, the var tag and the Lua API reach every subsystem only
// through them, and an absent one is simply not called.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

class CFileFactory;
class IAnimationService;
class IEngineHost;
class IInputDevice;
class IClipboard;
class IFontCacheService;
class ISurfaceService;
class ITouchService;
class IDialogService;
class ITextEntryService;
class IMessageText;
class ISaveService;
class ISoundService;
class IStageService;
class IBacklogService;
class IHttpService;
class IScreenService;
class IDebugService;
class ISaveTransfer;
class ILuaService;
class ISavedPart;

// Start-up values the engine reads at Boot (from system.ini and the paths
// worked out at start-up).
struct CEngineSettings {
  std::string boot_file = "main.iet";
  int32_t debug_mode = 0;
  int32_t debug_level = 0;
  std::string data_path;
  // The folder of the running program (Lua's package path looks there).
  std::string application_path;
  std::string save_path;
  // The script encoding: UTF-8 when set, Shift_JIS otherwise.
  bool utf8 = false;
  // The parsed command line of the game (ApplicationArguments).
  std::map<std::string, std::string> arguments;
  // A virtual wall clock (headless runs): the Unix time at which the frame
  // clock reads `virtual_clock_origin`. Every wall-clock reading the scripts
  // get then follows the frame clock from there, so a run repeats exactly.
  // Unset: the system clock.
  std::optional<int64_t> virtual_start_time;
  uint32_t virtual_clock_origin = 0;
};

// What the engine is built with. Only `files` is required; every other
// service may be absent until its subsystem exists.
struct CEngineServices {
  std::shared_ptr<CFileFactory> files;
  std::shared_ptr<IEngineHost> host;
  std::shared_ptr<IInputDevice> input_device;
  std::shared_ptr<IMessageText> text;
  std::shared_ptr<ISaveService> save;
  std::shared_ptr<ISoundService> sound;
  std::shared_ptr<IStageService> stage;
  std::shared_ptr<IBacklogService> backlog;
  std::shared_ptr<IHttpService> http;
  std::shared_ptr<IDebugService> debug;
  std::shared_ptr<ISurfaceService> surfaces;
  std::shared_ptr<ITouchService> touch;
  // The dialog of the `dialog` tag, drawn over the game picture.
  std::shared_ptr<IDialogService> dialog;
  // The text entries of the `ime` tag.
  std::shared_ptr<ITextEntryService> entry;
  std::shared_ptr<IFontCacheService> font_cache;
  std::shared_ptr<IClipboard> clipboard;
  std::shared_ptr<ISaveTransfer> transfer;
  std::shared_ptr<IAnimationService> animation;
  // The game's Lua: [lua] sections, hooks, calllua and the filters.
  std::shared_ptr<ILuaService> lua;
  // What the game window asks of the stage around each update (drawing and
  // presenting); the engine itself never calls it.
  std::shared_ptr<IScreenService> screen;
  // The state each subsystem keeps in a save slot (services/saved_part.h).
  std::vector<std::shared_ptr<ISavedPart>> saved_parts;
};

}  // namespace velmora
