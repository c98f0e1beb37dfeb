#include "layers/layer_tree.h"

#include <string>
#include <vector>

namespace velmora {

CLayerTree::CLayerTree(std::shared_ptr<ILayerFactory> factory,
                       std::shared_ptr<IImageSource> images,
                       std::shared_ptr<IImageEncoder> encoder)
    : m_factory(std::move(factory)), m_images(std::move(images)), m_encoder(std::move(encoder)) {
  Reset();
}

void CLayerTree::Reset() {
  m_root = MakeContainer();
  m_history.Clear();
}

void CLayerTree::ClearEditSide() {
  std::vector<std::string> names;
  for (const auto& entry : m_root->GetEditChildren()) names.push_back(entry.first);
  for (const std::string& name : names) m_root->SetChild(name, nullptr);
  m_history.Clear();
}

LayerPtr CLayerTree::Find(std::string_view path) const {
  if (path.empty()) return nullptr;
  LayerPtr found = m_root->FindChild(path);
  if (!found && path == "!") return m_root;
  return found;
}

void CLayerTree::SetTopLayer(const std::string& name, DisplayObjectPtr layer, bool in_root) {
  m_top_layers[name] = {std::move(layer), in_root};
}

DisplayObjectPtr CLayerTree::GetTopLayer(std::string_view name) const {
  auto found = m_top_layers.find(std::string(name));
  return found == m_top_layers.end() ? nullptr : found->second.layer;
}

void CLayerTree::RenameTopLayer(const std::string& from, const std::string& to) {
  auto found = m_top_layers.find(from);
  if (found == m_top_layers.end()) return;
  CTopLayer entry = std::move(found->second);
  m_top_layers.erase(found);
  m_top_layers[to] = std::move(entry);
}

void CLayerTree::UpdatePass(const CMatrix2D& screen) {
  // Layer events fired while the tree is walked run when the walk is done.
  m_interaction->BeginPass();
  m_root->Update(screen, 1.0f);
  m_root->CommitDirty();
  for (auto& [name, top] : m_top_layers) {
    if (top.in_root || !top.layer) continue;
    top.layer->Update(screen, 1.0f);
    top.layer->CommitDirty();
  }
  m_interaction->EndPass();
}

bool CLayerTree::HasChanges() {
  // Only what is shown counts: edits that wait for a commit are drawn by
  // the commit's own frame (or by the transition that commits them), and a
  // layer that is never drawn before then would keep its bits pending.
  if (m_root->GetDirty() != 0 || m_root->ChildrenChanged(false)) return true;
  for (auto& [name, top] : m_top_layers) {
    if (!top.in_root && top.layer && top.layer->GetDirty() != 0) return true;
  }
  return false;
}

VelmoraLayerPtr CLayerTree::MakeLayer(DisplayObjectPtr object, bool picture) const {
  return std::make_shared<CVelmoraLayer>(m_factory, m_images, std::move(object), picture);
}

VelmoraLayerPtr CLayerTree::MakeContainer() const {
  return std::make_shared<CVelmoraLayer>(m_factory, m_images);
}

namespace {

// Keeps one bind of an image and releases it when the last user lets go.
struct CImageBinding {
  SurfacePtr surface;
  std::weak_ptr<IImageSource> source;
  ~CImageBinding() {
    if (auto images = source.lock()) images->Unbind(surface);
  }
};

}  // namespace

SurfacePtr CLayerTree::BindImage(std::string_view name) const {
  if (!m_images || name.empty()) return nullptr;
  SurfacePtr surface = m_images->Bind(name);
  if (!surface) return nullptr;
  auto binding = std::make_shared<CImageBinding>();
  binding->surface = std::move(surface);
  binding->source = m_images;
  ISurface* raw = binding->surface.get();
  return SurfacePtr(std::move(binding), raw);
}

}  // namespace velmora
