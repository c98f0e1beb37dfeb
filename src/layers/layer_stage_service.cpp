/*
 * Answers the stage's layer requests from the layer tree. Names resolve to display objects,
 * visibility changes take effect at once, and queries become CLayerInfo snapshots. Resolve tries a
 * tree path first and then a top layer, so the visibility calls accept either form.
 */
#include "layers/layer_stage_service.h"

namespace velmora {

namespace {

// The values are copied at the time of the call. Anchor, clip and reversal are not part of the
// snapshot.
CLayerInfo Describe(const std::string& id, const IDisplayObject& layer) {
  CLayerInfo info;
  info.id = id;
  info.left = layer.GetLeft();
  info.top = layer.GetTop();
  info.width = layer.GetWidth();
  info.height = layer.GetHeight();
  info.alpha = layer.GetAlpha();
  info.xscale = layer.GetXScale();
  info.yscale = layer.GetYScale();
  info.rotate = layer.GetRotate();
  info.layermode = layer.GetLayerMode();
  info.negative = layer.GetNegative();
  info.grayscale = layer.GetGrayscale();
  info.colormultiply = layer.GetColorMultiply();
  info.visible = layer.GetVisible();
  return info;
}

}  // namespace

IDisplayObject* CLayerStageService::Resolve(std::string_view name) const {
  // The lookup order is a tree path first, then "~name" as the top layer "name", then the whole
  // name as a top layer. A lone "~" is looked up as a top layer named "~".
  if (LayerPtr layer = m_tree->Find(name)) return layer.get();
  if (name.size() > 1 && name[0] == '~') return m_tree->GetTopLayer(name.substr(1)).get();
  return m_tree->GetTopLayer(name).get();
}

bool CLayerStageService::FadeLayer(std::string_view name, bool hidden) {
  IDisplayObject* layer = Resolve(name);
  // Unlike SetLayerVisible, an unknown name is reported with false.
  if (layer == nullptr) return false;
  layer->SetVisible(!hidden);
  return true;
}

void CLayerStageService::SetLayerVisible(std::string_view name, bool visible) {
  if (IDisplayObject* layer = Resolve(name)) layer->SetVisible(visible);
}

bool CLayerStageService::IsVideoPlaying(std::string_view layer_id) {
  LayerPtr layer = m_tree->Find(layer_id);
  // Only a CVelmoraLayer can report a playing video. A missing layer or any other kind of layer
  // answers false.
  auto* velmora = dynamic_cast<CVelmoraLayer*>(layer.get());
  return velmora != nullptr && velmora->IsVideoPlaying();
}

std::optional<CLayerInfo> CLayerStageService::FindLayer(std::string_view id) {
  LayerPtr layer = m_tree->Find(id);
  if (!layer) return std::nullopt;
  return Describe(std::string(id), *layer);
}

std::optional<std::vector<CLayerInfo>> CLayerStageService::ListLayers() {
  CVelmoraLayer::LayerMap layers;
  // The collected map is keyed by path from the root, so the list follows that map's order. An
  // empty tree gives an empty list, not nullopt.
  m_tree->GetRoot()->CollectLayers("", layers);
  std::vector<CLayerInfo> out;
  out.reserve(layers.size());
  for (const auto& [path, layer] : layers) out.push_back(Describe(path, *layer));
  return out;
}

}  // namespace velmora
