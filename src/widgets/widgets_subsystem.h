#pragma once
// CWidgetsSubsystem: the widgets the engine draws itself over the game
// picture, attached after the display, the fonts and the message layers:
// the dialog of the `dialog` tag, published as the dialog service, and the
// text entries of the `ime` tag, published as the text entry service. Each
// shows its picture as one of the stage's overlays.

#include <functional>
#include <memory>

#include "engine/engine_context.h"
#include "layers/surface.h"

namespace velmora {

class CDialog;
class CFontRenderer;
class CStage;
class CTextEntries;
class CTextLayer;
class ILayer;

class CWidgetsSubsystem final : public IEngineSubsystem {
 public:
  // `stage` answers the display's stage (null: nothing is shown) and keeps
  // it alive as long as it is held; `fonts` makes a glyph renderer.
  // `message_layer` answers the current message layer (the ime entry's).
  CWidgetsSubsystem(std::function<CStage*()> stage,
                    std::function<std::shared_ptr<CFontRenderer>()> fonts,
                    std::function<std::shared_ptr<CTextLayer>()> message_layer);
  ~CWidgetsSubsystem() override;

  void Attach(IEngineContext& engine, CEngineServices& services) override;

  const std::shared_ptr<CDialog>& GetDialog() const { return m_dialog; }
  const std::shared_ptr<CTextEntries>& GetEntries() const { return m_entries; }

 private:
  // Shows a picture at a game point as the overlay of that order.
  std::function<void(SurfacePtr, int32_t, int32_t)> MakeShow(int32_t order);

  std::function<CStage*()> m_stage;
  std::function<std::shared_ptr<CFontRenderer>()> m_fonts;
  std::function<std::shared_ptr<CTextLayer>()> m_messageLayer;
  std::shared_ptr<CDialog> m_dialog;
  std::shared_ptr<CTextEntries> m_entries;
};

}  // namespace velmora
