#include "app/engine_assembly.h"

#include "animation/subsystem/animation_subsystem.h"
#include "app/dynamic_variables.h"
#include "engine/engine_context.h"
#include "engine/velmora.h"
#include "fonts/fonts_subsystem.h"
#include "graphics/display_subsystem.h"
#include "layers/layers_subsystem.h"
#include "lua/lua_subsystem.h"
#include "net/net_subsystem.h"
#include "platform/environment.h"
#include "save/save_subsystem.h"
#include "sound/sound_subsystem.h"
#include "text/message_layers.h"
#include "text/text_layer.h"
#include "text/text_subsystem.h"
#include "video/video_subsystem.h"
#include "widgets/widgets_subsystem.h"

namespace velmora {

std::vector<std::shared_ptr<IEngineSubsystem>> CreateSubsystems(
    const CSubsystemSources& sources) {
  std::vector<std::shared_ptr<IEngineSubsystem>> subsystems;
  // Lua first: the [lua] sections of the scripts that other subsystems'
  // start-up may load already run in it.
  subsystems.push_back(std::make_shared<CLuaSubsystem>());
  const CDynamicVariables& ini = CDynamicVariables::GetInstance();
  CStageSettings stage;
  stage.width = ini.GetInt("ini.Width");
  stage.height = ini.GetInt("ini.Height");
  stage.side_cut = ini.GetInt("ini.SideCut") != 0;
  stage.power_saving = ini.GetInt("ini.PowerSaving");
  auto display = std::make_shared<CDisplaySubsystem>(sources.window, stage,
                                                     ini.GetInt("ini.SurfaceCacheSize"),
                                                     ini.GetString("ini.SidePicture"));
  subsystems.push_back(display);
  CFontsOptions fonts;
  fonts.cacheBudget = ini.GetInt("ini.FontCacheSize");
  auto font_side = std::make_shared<CFontsSubsystem>(std::move(fonts));
  subsystems.push_back(font_side);
  // The layer tweens act on the display's layer tree, made when it attaches.
  subsystems.push_back(std::make_shared<CAnimationSubsystem>(
      CAnimationSubsystem::LayersProvider([display] { return display->GetLayers(); })));
  // Message layers stand in the same tree and draw with the fonts' renderers.
  auto text = std::make_shared<CTextSubsystem>(
      [display]() -> std::shared_ptr<CLayerTree> {
        const auto& layers = display->GetLayers();
        return layers ? layers->GetTree() : nullptr;
      },
      [font_side] { return font_side->CreateRenderer(); });
  subsystems.push_back(text);
  // The engine's own widgets draw with the fonts over the display's stage.
  // The ime entry types into the current message layer.
  subsystems.push_back(std::make_shared<CWidgetsSubsystem>(
      [display] { return display->GetStage(); }, [font_side] { return font_side->CreateRenderer(); },
      [text]() -> std::shared_ptr<CTextLayer> {
        CMessageLayers* layers = text->GetLayers();
        return layers ? layers->Current().layer : nullptr;
      }));
  subsystems.push_back(std::make_shared<CSoundSubsystem>(sources.audio, nullptr));
  // Layer videos stand in the display's layer tree.
  subsystems.push_back(std::make_shared<CVideoSubsystem>(
      CVideoSubsystem::LayersProvider([display] { return display->GetLayers(); })));
  CDebugServerOptions debug_server;
  debug_server.every_interface = ini.GetBool("ini.DebugServerAny");
  CHttpOptions http;
  // A headless run's frames take no time: a poll waits up to a frame's
  // length, so that a request spans the frames it would on screen.
  if (sources.headless) http.poll_wait_ms = 1000 / 60;
  // The tests' loopback HTTPS server has a certificate of their own making.
  http.ca_file = GetEnvironmentValue("VELMORA_TEST_CA_FILE");
  subsystems.push_back(std::make_shared<CNetSubsystem>(debug_server, std::move(http)));
  subsystems.push_back(std::make_shared<CSaveSubsystem>(ini.GetBool("ini.NoSave")));
  return subsystems;
}

std::unique_ptr<CVelmora> AssembleEngine(CEngineSettings settings, CEngineServices services,
                                         const CSubsystemSources& sources) {
  auto engine = std::make_unique<CVelmora>(std::move(settings), std::move(services));
  CVelmora* built = engine.get();
  for (std::shared_ptr<IEngineSubsystem>& subsystem : CreateSubsystems(sources)) {
    // While a debug skip races to its target the sound tags only record.
    if (auto sound = std::dynamic_pointer_cast<CSoundSubsystem>(subsystem)) {
      sound->SetFastForwardQuery([built] { return built->GetModes().debug_skip_target != 0; });
    }
    // So do flip and trans: the changes collect on the edit pages.
    if (auto display = std::dynamic_pointer_cast<CDisplaySubsystem>(subsystem)) {
      display->SetFastForwardQuery([built] { return built->GetModes().debug_skip_target != 0; });
    }
    engine->Attach(std::move(subsystem));
  }
  return engine;
}

}  // namespace velmora
