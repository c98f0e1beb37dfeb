#pragma once
// CVelmoraLayer: the layer every layer tag creates. Besides the tree of
// CLayerSet it knows its layer video, its tweens, direct mode (edits show at
// once: text and backlog layers), the drag lock, and the script-facing
// operations: applying layer properties from tag parameters, listing the
// layers below a path, and pixel operations on its images.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "layers/layer_set.h"
#include "script/parameter_map.h"

namespace velmora {

// What a layer sees of the video it shows (the decoders are the video
// subsystem's).
class ILayerVideo {
 public:
  virtual ~ILayerVideo() = default;
  // Shows the frame due now in the layer's image.
  virtual void Update() = 0;
  // False once a video that does not loop has ended.
  virtual bool IsPlaying() = 0;
};

class CVelmoraLayer : public CLayerSet {
 public:
  using LayerMap = std::map<std::string, LayerPtr>;
  using TweenAction = std::function<void(int32_t id)>;

  // A container (kind 0).
  CVelmoraLayer(std::shared_ptr<ILayerFactory> factory, std::shared_ptr<IImageSource> source);
  // A wrapper of a display object (kind 1) or a picture layer (kind 2).
  CVelmoraLayer(std::shared_ptr<ILayerFactory> factory, std::shared_ptr<IImageSource> source,
                DisplayObjectPtr object, bool picture);

  // Every layer below `path` (below this set when empty), keyed by
  // `prefix` + its full dotted path, recursing into containers.
  void CollectLayers(std::string_view path, LayerMap& layers, const std::string& prefix) const;
  void CollectLayers(std::string_view path, LayerMap& layers) const {
    CollectLayers(path, layers, std::string());
  }

  const std::shared_ptr<ILayerVideo>& GetVideo() const { return m_video; }
  void SetVideo(std::shared_ptr<ILayerVideo> video) { m_video = std::move(video); }
  bool IsVideoPlaying() const { return m_video && m_video->IsPlaying(); }
  // A layer with a video advances it each time either page is drawn (the
  // edit page when a transition captures it); a hidden page is not drawn
  // and does not advance it. While the video plays and shows, the layer
  // reports a change, so that drawing on change keeps drawing it.
  void Render(const CMatrix2D& parent_matrix, float parent_alpha) override;
  void RenderEditPage(const CMatrix2D& matrix, float alpha) override;
  uint32_t GetDirty() override;

  void SetDirect(bool direct) { m_direct = direct; }
  bool GetDirect() const { return m_direct; }

  // Makes the back page and applies the layer properties present in
  // `parameters` to it, in table order.
  void ApplyProperties(const CParameterMap& parameters);

  void AddTween(int32_t id) { m_tweens.insert(id); }
  const std::set<int32_t>& GetTweens() const { return m_tweens; }
  // Runs `action` (stop where it stands, or finish) on every recorded
  // tween and forgets them.
  void StopTweens(const TweenAction& stop);
  void FinishTweens(const TweenAction& finish);

  // Kind 0: passed to every child of the edit map; kind 2: switches
  // dragging off on its pages when it was on (and back on later).
  void SetDragLock(bool on);
  // While the drag lock holds the layer, only remembers the value for the
  // release.
  void SetDraggable(bool on) override;

  // Runs the pixel operation of `parameters` on the displayed page's
  // image(s); returns an empty text or the error message.
  std::string EditPixels(const CParameterMap& parameters);

 protected:
  std::shared_ptr<CLayerSet> MakeEmpty() const override;
  bool IsDirect() const override { return m_direct; }

 private:
  std::shared_ptr<ILayerVideo> m_video;
  bool m_direct = false;
  std::set<int32_t> m_tweens;
  bool m_drag_locked = false;
};

using VelmoraLayerPtr = std::shared_ptr<CVelmoraLayer>;

}  // namespace velmora
