#include "widgets/widgets_subsystem.h"

#include "engine/engine_services.h"
#include "fonts/font_renderer.h"
#include "graphics/software_renderer.h"
#include "graphics/image_loaders.h"
#include "graphics/stage.h"
#include "layers/layer.h"
#include "text/text_layer.h"
#include "widgets/dialog.h"
#include "widgets/slider_tags.h"
#include "widgets/text_entries.h"

namespace velmora {
namespace {

// The text field lies under the dialog.
constexpr int32_t kFieldOrder = 0;
constexpr int32_t kDialogOrder = 1;

}  // namespace

CWidgetsSubsystem::CWidgetsSubsystem(std::function<CStage*()> stage,
                                     std::function<std::shared_ptr<CFontRenderer>()> fonts,
                                     std::function<std::shared_ptr<CTextLayer>()> message_layer)
    : m_stage(std::move(stage)), m_fonts(std::move(fonts)), m_messageLayer(std::move(message_layer)) {}

CWidgetsSubsystem::~CWidgetsSubsystem() = default;

std::function<void(SurfacePtr, int32_t, int32_t)> CWidgetsSubsystem::MakeShow(int32_t order) {
  CStage* stage = m_stage ? m_stage() : nullptr;
  std::shared_ptr<ILayer> layer = stage ? stage->GetRenderer()->CreateLayer() : nullptr;
  // The widget holds the stage only through the provider.
  return [provider = m_stage, layer, order](SurfacePtr picture, int32_t x, int32_t y) {
    CStage* shown_on = provider ? provider() : nullptr;
    if (!shown_on || !layer) return;
    if (!picture) {
      shown_on->SetOverlay(order, nullptr);
      layer->SetSurface(nullptr);
      return;
    }
    layer->SetLeft(static_cast<float>(x));
    layer->SetTop(static_cast<float>(y));
    layer->SetSurface(std::move(picture));
    shown_on->SetOverlay(order, layer);
  };
}

void CWidgetsSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  CStage* stage = m_stage ? m_stage() : nullptr;
  const int32_t width = stage ? stage->GetGameWidth() : 0;
  const int32_t height = stage ? stage->GetGameHeight() : 0;
  m_dialog = std::make_shared<CDialog>(m_fonts ? m_fonts() : nullptr, width, height,
                                       MakeShow(kDialogOrder));
  services.dialog = m_dialog;
  m_entries = std::make_shared<CTextEntries>(engine, m_fonts, MakeShow(kFieldOrder), m_messageLayer);
  m_entries->Register();
  services.entry = m_entries;
  RegisterSliderTags(engine, m_stage, std::make_shared<CImageLoaders>(engine.GetFiles()));
  // A restarted game starts without the old one's sliders and entries: an
  // entry left open would go on taking the keys and writing its variable,
  // and a slider would go on drawing over the new game and taking drags.
  engine.OnReset([stage = m_stage, entries = std::weak_ptr<CTextEntries>(m_entries)] {
    if (auto held = entries.lock()) held->Reset();
    if (CStage* on = stage ? stage() : nullptr) on->ClearUiObjects();
  });
}

}  // namespace velmora
