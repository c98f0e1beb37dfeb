#pragma once
// CStage: the graphics context of the game. It owns the renderer, draws the
// layer tree into the renderer's back buffer at the game's logical size once
// per frame (or only when something changed, by the power-saving mode), and
// hands the finished picture to the window, which shows it scaled by the
// screen fit with bars on the sides. The same fit maps the pointer back into
// game coordinates. It knows the layer tree and the window; it knows nothing
// of scripts.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "graphics/screen_service.h"
#include "layers/display_object.h"
#include "layers/surface.h"
#include "graphics/transition.h"
#include "platform/screen_fit.h"

namespace velmora {

class CLayerTree;
class CSoftwareRenderer;
class IWindow;

// The start-up values the stage is built from (system.ini).
struct CStageSettings {
  // The logical screen; 0 takes the window's drawable size.
  int32_t width = 0;
  int32_t height = 0;
  // Cover the window and cut the excess instead of fitting with bars.
  bool side_cut = false;
  // 0 draw every frame, 1 draw only on change, 2 draw the next frame, then 1.
  int32_t power_saving = 0;
};

class CStage final : public IScreenService {
 public:
  // Told after every fit: game pixels per window pixel and the offset of the
  // game picture in the window (the input's pointer mapping).
  using PointerMapping = std::function<void(float scale, float offset_x, float offset_y)>;

  // `window` may be null (no presentation; the back buffer is still drawn).
  CStage(std::shared_ptr<CSoftwareRenderer> renderer, std::shared_ptr<CLayerTree> tree,
         IWindow* window, const CStageSettings& settings);

  // The picture shown over the side bars; null gives black bars.
  void SetSidePicture(const SurfacePtr& picture);
  void SetPointerMapping(PointerMapping mapping);

  // Works out the fit from the window's drawable size and passes the pointer
  // mapping on; called after every window size change.
  void FitToWindow();
  void ApplyWindowSize() override { FitToWindow(); }
  const CScreenFit& GetFit() const override { return m_fit; }

  // The per-frame update pass of the layer tree.
  void UpdatePass();
  // Draws and presents one frame; false when draw-on-change left it alone.
  bool RenderFrame() override;
  // The next frame is drawn whatever changed (a repaint, a flip, the end of
  // a transition); with mode 0 every frame is drawn anyway.
  void RequestRedraw() override;
  // Ends any transition and commits every edit page of the tree at once,
  // so what the layer tags changed is drawn from the next frame on.
  void Flip();

  // The UI objects (sliders) by name: updated and drawn in name order
  // after the layer tree and before the message layers. Null removes one.
  void SetUiObject(const std::string& name, DisplayObjectPtr object);
  DisplayObjectPtr GetUiObject(const std::string& name) const;
  // Removes every UI object (the game restarts).
  void ClearUiObjects();

  // Drawn over the layer tree and the message layers, also during a
  // transition, in the order of `order`: the engine's own widgets (the text
  // field, the dialog over it). Null removes it. The next frame is drawn,
  // so a widget calls this again after every change.
  void SetOverlay(int32_t order, DisplayObjectPtr overlay);

  // The screen transition (drawn each frame while it runs; the update pass
  // is skipped meanwhile).
  CStageTransition& GetTransition() { return *m_transition; }

  // Grabs the last drawn frame (takess).
  void TakeScreenshot();
  // A new format-1 surface of width x height holding the grabbed picture
  // scaled, without the bars beside the game picture; null when nothing
  // was grabbed or the size is empty.
  std::shared_ptr<CSurface> GetScreenshot(int32_t width, int32_t height) const;

  int32_t GetGameWidth() const { return m_width; }
  int32_t GetGameHeight() const { return m_height; }
  int32_t GetDrawMode() const { return m_drawMode; }
  const std::shared_ptr<CSoftwareRenderer>& GetRenderer() const { return m_renderer; }
  // The last finished picture (the back buffer after RenderFrame).
  const CSurface& GetFrame() const override;

 private:
  bool NeedsDrawing();

  std::shared_ptr<CSoftwareRenderer> m_renderer;
  std::shared_ptr<CLayerTree> m_tree;
  IWindow* m_window;
  int32_t m_width = 0;
  int32_t m_height = 0;
  bool m_sideCut = false;
  int32_t m_drawMode = 0;
  // The first frames start from a cleared target whatever they hold.
  int32_t m_clearFrames = 2;
  CScreenFit m_fit;
  PointerMapping m_pointerMapping;
  std::map<int32_t, DisplayObjectPtr> m_overlays;
  std::map<std::string, DisplayObjectPtr> m_uiObjects;
  std::unique_ptr<CStageTransition> m_transition;
  // The picture of takess, and where the game picture sits in it.
  std::shared_ptr<CSurface> m_screenshot = std::make_shared<CSurface>();
  float m_screenshotSideX = 0;
  float m_screenshotSideY = 0;
};

}  // namespace velmora
