#pragma once
// CWidgetsSubsystem: the widgets the engine draws itself over the game
// picture, attached after the display and the fonts: the dialog of the
// `dialog` tag, published as the dialog service and shown as the stage's
// overlay.

#include <functional>
#include <memory>

#include "engine/engine_context.h"

namespace velmora {

class CDialog;
class CFontRenderer;
class CStage;
class ILayer;

class CWidgetsSubsystem final : public IEngineSubsystem {
 public:
  // `stage` answers the display's stage (null: nothing is shown) and keeps
  // it alive as long as it is held; `fonts` makes a glyph renderer.
  CWidgetsSubsystem(std::function<CStage*()> stage,
                    std::function<std::shared_ptr<CFontRenderer>()> fonts);
  ~CWidgetsSubsystem() override;

  void Attach(IEngineContext& engine, CEngineServices& services) override;

  const std::shared_ptr<CDialog>& GetDialog() const { return m_dialog; }

 private:
  std::function<CStage*()> m_stage;
  std::function<std::shared_ptr<CFontRenderer>()> m_fonts;
  std::shared_ptr<ILayer> m_layer;
  std::shared_ptr<CDialog> m_dialog;
};

}  // namespace velmora
