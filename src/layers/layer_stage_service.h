#pragma once
// CLayerStageService: the stage facade answered from the layer tree: the
// per-frame update pass, layer visibility by name, the drag lock, resetting
// the tree and the layer queries of scripts. What belongs to other
// subsystems (tweens, transitions, videos, the screen) is not done here:
// those calls do nothing and the queries answer "not available".

#include <memory>

#include "layers/layer_tree.h"
#include "services/stage_service.h"

namespace velmora {

class CLayerStageService : public IStageService {
 public:
  explicit CLayerStageService(std::shared_ptr<CLayerTree> tree) : m_tree(std::move(tree)) {}

  void AdvanceTweens(uint32_t) override {}
  // The update pass with the identity screen matrix (the game picture in
  // its own size).
  void UpdateDisplayTree() override { m_tree->UpdatePass(CMatrix2D()); }
  void ClearPointerEventMarkers() override { m_tree->GetInteraction()->ClearMarks(); }
  void LockDragging(bool locked) override { m_tree->GetRoot()->SetDragLock(locked); }
  // Without the tween registry the layer is hidden or shown at once.
  bool FadeLayer(std::string_view name, bool hidden) override;
  void SetLayerVisible(std::string_view name, bool visible) override;
  void ResetLayerTree() override { m_tree->Reset(); }
  void FinishTransition() override {}
  bool IsVideoPlaying(std::string_view layer_id) override;
  bool IsWindowVideoPlaying() override { return false; }
  int32_t GetWindowVideoSkip() override { return 0; }
  void StopWindowVideo() override {}

  std::optional<CLayerInfo> FindLayer(std::string_view id) override;
  std::optional<std::vector<CLayerInfo>> ListLayers() override;

  const std::shared_ptr<CLayerTree>& GetTree() const { return m_tree; }

 private:
  // The displayed object of a path or "~name".
  IDisplayObject* Resolve(std::string_view name) const;

  std::shared_ptr<CLayerTree> m_tree;
};

}  // namespace velmora
