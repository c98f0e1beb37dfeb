#pragma once
// CDisplaySubsystem: everything that puts pictures on screen, attached as
// one: the image side (loaders, the surface manager, the surface facade for
// Lua), the software renderer, the layer tree with its tags, and the stage
// that draws the tree each frame and hands the picture to the window. The
// window reaches the stage through the screen facade; the frame loop and the
// var tag reach the tree through the stage facade.

#include <cstdint>
#include <functional>
#include <memory>

#include "engine/engine_context.h"
#include "graphics/stage.h"

namespace velmora {

class CGraphicsSubsystem;
class CLayersSubsystem;
class CScreenshotTags;
class CTransitionTags;
class IWindow;

class CDisplaySubsystem final : public IEngineSubsystem {
 public:
  // `window` may be null (no presentation); `cache_limit` is the byte budget
  // of released images (ini.SurfaceCacheSize); `side_picture` an image of
  // the data set shown over the side bars (empty: black bars).
  CDisplaySubsystem(IWindow* window, const CStageSettings& settings, int64_t cache_limit,
                    std::string side_picture);
  ~CDisplaySubsystem() override;

  void Attach(IEngineContext& engine, CEngineServices& services) override;

  // Whether the engine races to a debugger target: flip and trans then do
  // nothing. Set before Attach.
  void SetFastForwardQuery(std::function<bool()> query) { m_fastForward = std::move(query); }

  // Null before Attach.
  CStage* GetStage() const { return m_stage.get(); }
  CTransitionTags* GetTransitionTags() const { return m_transitionTags.get(); }
  const std::shared_ptr<CLayersSubsystem>& GetLayers() const { return m_layers; }

 private:
  IWindow* m_window;
  CStageSettings m_settings;
  int64_t m_cacheLimit;
  std::string m_sidePicture;
  std::shared_ptr<CGraphicsSubsystem> m_graphics;
  std::shared_ptr<CLayersSubsystem> m_layers;
  std::shared_ptr<CStage> m_stage;
  std::function<bool()> m_fastForward;
  std::shared_ptr<CTransitionTags> m_transitionTags;
  std::shared_ptr<CScreenshotTags> m_screenshotTags;
};

}  // namespace velmora
