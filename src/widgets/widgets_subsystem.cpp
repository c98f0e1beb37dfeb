#include "widgets/widgets_subsystem.h"

#include "engine/engine_services.h"
#include "fonts/font_renderer.h"
#include "graphics/software_renderer.h"
#include "graphics/stage.h"
#include "layers/layer.h"
#include "widgets/dialog.h"

namespace velmora {

CWidgetsSubsystem::CWidgetsSubsystem(std::function<CStage*()> stage,
                                     std::function<std::shared_ptr<CFontRenderer>()> fonts)
    : m_stage(std::move(stage)), m_fonts(std::move(fonts)) {}

CWidgetsSubsystem::~CWidgetsSubsystem() = default;

void CWidgetsSubsystem::Attach(IEngineContext& /*engine*/, CEngineServices& services) {
  CStage* stage = m_stage ? m_stage() : nullptr;
  int32_t width = 0;
  int32_t height = 0;
  if (stage) {
    width = stage->GetGameWidth();
    height = stage->GetGameHeight();
    m_layer = stage->GetRenderer()->CreateLayer();
  }
  // The dialog's picture is one layer over everything, at the game point
  // the dialog names; it holds the stage only through the provider.
  auto show = [provider = m_stage, layer = m_layer](SurfacePtr picture, int32_t x, int32_t y) {
    CStage* shown_on = provider ? provider() : nullptr;
    if (!shown_on || !layer) return;
    if (!picture) {
      shown_on->SetOverlay(nullptr);
      layer->SetSurface(nullptr);
      return;
    }
    layer->SetLeft(static_cast<float>(x));
    layer->SetTop(static_cast<float>(y));
    layer->SetSurface(std::move(picture));
    shown_on->SetOverlay(layer);
  };
  m_dialog = std::make_shared<CDialog>(m_fonts ? m_fonts() : nullptr, width, height, std::move(show));
  services.dialog = m_dialog;
}

}  // namespace velmora
