#pragma once
// IStageService: what the engine's frame loop asks of the display side: the
// tween manager, the layer tree's per-frame pass, layer pointer events,
// layer visibility by name, transitions and layer videos. It knows nothing of
// scripts or wait reasons.

#include <cstdint>
#include <string_view>

namespace velmora {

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
  virtual bool IsVideoPlaying(std::string_view layer_id) = 0;
  // The window-level video: playing, its skip setting, stopping it.
  virtual bool IsWindowVideoPlaying() = 0;
  virtual int32_t GetWindowVideoSkip() = 0;
  virtual void StopWindowVideo() = 0;
};

}  // namespace velmora
