/*
 * Shows and hides the layer that marks a click wait, chosen per message layer from a map of glyph
 * settings that is also saved and loaded. With homing set, Show moves the layer from the tree's
 * root into a private container handed to the text layer, and Hide moves it back under the same
 * path. Without homing, only the layer's visibility changes. Show and Hide pair through m_shown,
 * the path of the shown layer.
 */
#include "text/click_wait_glyph.h"

#include <algorithm>

#include "layers/layer_tree.h"
#include "layers/velmora_layer.h"
#include "storage/serializer.h"
#include "text/text_layer.h"

namespace velmora {

namespace {

// The one child of the glyph container.
constexpr std::string_view kGlyphChild = "glyph";

enum EGlyphMapKey : uint32_t {
  kInfosKey = 1,
};

}  // namespace

CClickWaitGlyph::CClickWaitGlyph(std::shared_ptr<ILayerFactory> factory,
                                 std::shared_ptr<IImageSource> images)
    : m_container(std::make_shared<CVelmoraLayer>(std::move(factory), std::move(images))) {}

CClickWaitGlyph::~CClickWaitGlyph() = default;

// An unknown layer name gets a default entry, so even Hide adds an entry to the map, and that
// entry is then saved.
CGlyphInfo& CClickWaitGlyph::GetInfo(std::string_view layer_name) {
  auto found = m_infos.find(layer_name);
  if (found == m_infos.end()) found = m_infos.emplace(std::string(layer_name), CGlyphInfo()).first;
  return found->second;
}

void CClickWaitGlyph::Show(CLayerTree& tree, std::string_view layer_name, CTextLayer* text,
                           bool page_end) {
  if (IsShown()) return;
  const CGlyphInfo& info = GetInfo(layer_name);
  std::string path;
  TPoint<int> position;
  // At a page end, the page glyph is used when it is set up; otherwise the line glyph is used, and
  // with neither the call does nothing.
  if (page_end && info.page_layer_on && !info.page_layer.empty()) {
    path = info.page_layer;
    position = info.page_position;
  } else if (info.layer_on && !info.layer.empty()) {
    path = info.layer;
    position = info.position;
  } else {
    return;
  }
  m_shown = path;
  LayerPtr layer = tree.Find(path);
  if (!layer) return;  // remembered as shown until the next hide
  if (!info.homing) {
    layer->SetVisible(true);
    return;
  }
  layer->SetLeft(static_cast<float>(position.x));
  layer->SetTop(static_cast<float>(position.y));
  layer->SetVisible(true);
  m_container->SetChild(kGlyphChild, layer);
  m_container->Commit();
  if (text) text->SetGlyph(m_container);
  // The layer is detached from the root only after the container holds it; Hide reattaches it
  // under m_shown.
  tree.GetRoot()->SetChild(path, nullptr);
  tree.Commit();
}

void CClickWaitGlyph::Hide(CLayerTree& tree, std::string_view layer_name, CTextLayer* text) {
  if (!IsShown()) return;
  if (GetInfo(layer_name).homing) {
    LayerPtr layer = m_container->FindChild(kGlyphChild);
    if (layer) {
      layer->SetVisible(false);
      m_container->SetChild(kGlyphChild, nullptr);
      m_container->Commit();
      if (text) text->SetGlyph(nullptr);
      tree.GetRoot()->SetChild(m_shown, layer);
      tree.Commit();
    }
  } else if (LayerPtr layer = tree.Find(m_shown)) {
    layer->SetVisible(false);
  }
  m_shown.clear();
}

void CClickWaitGlyph::Serialize(CSerializer& serializer) const {
  serializer.WriteCount(kInfosKey, static_cast<uint32_t>(m_infos.size()));
  for (const auto& [name, info] : m_infos) {
    serializer.WriteString(0, name);
    serializer.WriteObject(0, info);
  }
}

void CClickWaitGlyph::Deserialize(CSerializer& serializer) {
  uint32_t count = 0;
  // A failed read keeps the current map, and so does a failure partway through, because infos is
  // assigned only at the end; a name repeated in the data keeps its last settings.
  if (!serializer.ReadCount(kInfosKey, count, 5)) return;
  InfoMap infos;
  for (uint32_t i = 0; i < count; ++i) {
    std::string name;
    CGlyphInfo info;
    if (!serializer.ReadString(0, name) || !serializer.ReadObject(0, info)) return;
    infos.insert_or_assign(std::move(name), std::move(info));
  }
  m_infos = std::move(infos);
}

}  // namespace velmora
