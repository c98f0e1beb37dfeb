#include "graphics/display_subsystem.h"

#include "engine/engine_services.h"
#include "graphics/graphics_subsystem.h"
#include "graphics/screenshot_tags.h"
#include "graphics/transition_tags.h"
#include "graphics/surface_image_source.h"
#include "graphics/software_renderer.h"
#include "graphics/surface_manager.h"
#include "input/velmora_input.h"
#include "layers/layer_stage_service.h"
#include "layers/layers_subsystem.h"
#include "platform/window.h"

namespace velmora {
namespace {

// The stage facade of the layer tree, with the screen's own answers.
class CDisplayStageService final : public CLayerStageService {
 public:
  CDisplayStageService(std::shared_ptr<CLayerTree> tree, std::shared_ptr<CStage> stage,
                       IWindow* window, std::shared_ptr<CTransitionTags> transitions)
      : CLayerStageService(std::move(tree)),
        m_stage(std::move(stage)),
        m_window(window),
        m_transitions(std::move(transitions)) {}

  void UpdateDisplayTree() override { m_stage->UpdatePass(); }
  void FinishTransition() override { m_transitions->EndEarly(); }
  bool IsTransitionRunning() override { return m_stage->GetTransition().IsRunning(); }
  std::optional<CScreenState> GetScreenState() override {
    CScreenState state;
    state.width = m_stage->GetGameWidth();
    state.height = m_stage->GetGameHeight();
    state.fullscreen = m_window && m_window->IsFullScreen();
    state.minimized = m_window && m_window->IsMinimized();
    return state;
  }

 private:
  std::shared_ptr<CStage> m_stage;
  IWindow* m_window;
  std::shared_ptr<CTransitionTags> m_transitions;
};

}  // namespace

CDisplaySubsystem::CDisplaySubsystem(IWindow* window, const CStageSettings& settings,
                                     int64_t cache_limit, std::string side_picture)
    : m_window(window),
      m_settings(settings),
      m_cacheLimit(cache_limit),
      m_sidePicture(std::move(side_picture)) {}

CDisplaySubsystem::~CDisplaySubsystem() = default;

void CDisplaySubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  m_graphics = std::make_shared<CGraphicsSubsystem>(m_cacheLimit);
  m_graphics->Attach(engine, services);
  const std::shared_ptr<CSurfaceManager>& manager = m_graphics->GetSurfaceManager();
  m_layers = std::make_shared<CLayersSubsystem>(m_graphics->GetRenderer(),
                                                m_graphics->GetImageSource(),
                                                std::make_shared<CPngEncoder>());
  m_stage = std::make_shared<CStage>(m_graphics->GetRenderer(), m_layers->GetTree(), m_window,
                                     m_settings);
  // Pointer positions arrive in window pixels and reach scripts in game
  // pixels through the same fit the picture is shown with.
  m_stage->SetPointerMapping([&engine](float scale, float offset_x, float offset_y) {
    engine.GetInput().SetScale(scale);
    engine.GetInput().SetOffset(offset_x, offset_y);
  });
  if (!m_sidePicture.empty()) {
    // A side picture that cannot be read leaves the bars black.
    if (SurfacePtr picture = manager->Bind(m_sidePicture)) {
      m_stage->SetSidePicture(picture);
      manager->Unbind(picture);
    }
  }
  m_transitionTags = std::make_shared<CTransitionTags>(
      engine, services, m_stage, m_graphics->GetRenderer(), m_graphics->GetImageLoaders());
  m_transitionTags->SetFastForwardQuery(m_fastForward);
  m_screenshotTags = std::make_shared<CScreenshotTags>(engine, m_stage, manager);
  // Published before the layer tree attaches, so the tree keeps this facade.
  services.stage = std::make_shared<CDisplayStageService>(m_layers->GetTree(), m_stage, m_window,
                                                          m_transitionTags);
  services.screen = m_stage;
  m_layers->Attach(engine, services);
  // Picture layers react to the pointer through the tree's interaction.
  m_graphics->GetRenderer()->SetInteraction(m_layers->GetTree()->GetInteraction());
  // flip and trans bring the edit pages to the screen; takess and savess.
  m_transitionTags->Register();
  m_screenshotTags->Register();
}

}  // namespace velmora
