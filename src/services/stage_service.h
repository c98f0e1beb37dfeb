#pragma once
// IStageService: what the engine's frame loop asks of the display side: the
// tween manager, the layer tree's per-frame pass, layer pointer events,
// layer visibility by name, transitions and layer videos; and what scripts
// may ask of the screen and the layer tree. It knows nothing of scripts or
// wait reasons.
//
// The queries at the end answer "not available" (nullopt) unless the stage
// overrides them; a script operation that gets that answer writes nothing.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// The game screen and the main window.
struct CScreenState {
  int32_t width = 0;   // game screen width in pixels
  int32_t height = 0;  // game screen height in pixels
  bool fullscreen = false;
  bool minimized = false;
};

// One layer's current properties. Numbers are truncated toward zero by the
// scripts that read them.
struct CLayerInfo {
  std::string id;  // the layer's dotted path
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
  double alpha = 0;
  double xscale = 0;
  double yscale = 0;
  double rotate = 0;
  int32_t layermode = 0;
  bool negative = false;
  bool grayscale = false;
  uint32_t colormultiply = 0;  // the 32-bit pattern
  bool visible = false;
};

class IStageService {
 public:
  virtual ~IStageService() = default;

  virtual void AdvanceTweens(uint32_t now) = 0;
  virtual void UpdateDisplayTree() = 0;
  virtual void ClearPointerEventMarkers() = 0;
  virtual void LockDragging(bool locked) = 0;
  // Fades a named layer out (hidden) or back in over 1000 ms; false when
  // no layer has the name.
  virtual bool FadeLayer(std::string_view name, bool hidden) = 0;
  virtual void SetLayerVisible(std::string_view name, bool visible) = 0;
  // Installs a fresh root layer and empties the layer registries.
  virtual void ResetLayerTree() = 0;
  // Finishes a running transition at once (restoring the wait reason).
  virtual void FinishTransition() = 0;
  // A screen transition is under way.
  virtual bool IsTransitionRunning() { return false; }
  virtual bool IsVideoPlaying(std::string_view layer_id) = 0;
  // The window-level video: playing, its skip setting, stopping it.
  virtual bool IsWindowVideoPlaying() = 0;
  virtual int32_t GetWindowVideoSkip() = 0;
  virtual void StopWindowVideo() = 0;

  // --- queries ---------------------------------------------------------------
  // Game screen size and window state.
  virtual std::optional<CScreenState> GetScreenState() { return std::nullopt; }
  // The layer with that dotted id; nullopt when there is none.
  virtual std::optional<CLayerInfo> FindLayer(std::string_view id) { return std::nullopt; }
  // Every layer in listing order; nullopt while there is no layer tree.
  virtual std::optional<std::vector<CLayerInfo>> ListLayers() { return std::nullopt; }
};

}  // namespace velmora
