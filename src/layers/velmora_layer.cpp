/*
 * Implements the layer that every layer tag creates. While drawn, it keeps its video advancing and
 * reports the layer as changed. It records tween ids so they can be stopped or finished once,
 * carries the drag lock across its pages and nested containers, and lists layers by dotted path.
 * It also runs pixel operations on the displayed page's pictures, first copying any cached image
 * so that other layers keep the original.
 */
#include "layers/velmora_layer.h"

#include <vector>

#include "layers/animation_layer.h"
#include "layers/layer_properties.h"
#include "layers/pixel_operations.h"
#include "script/script_block.h"

namespace velmora {

namespace {

// These error texts are what EditPixels returns; its empty result means success.
constexpr const char* kNoSurface = "このレイヤーにはサーフェイスがありません。";
constexpr const char* kFrameWithoutSurface =
    "このアニメーションレイヤーにはサーフェイスが含まれていないフレームがあります。";
constexpr const char* kNotEditable = "このレイヤーはピクセル操作できません。";
constexpr const char* kFrameNotEditable =
    "このアニメーションレイヤーにはピクセル操作できないフレームがあります。";
constexpr const char* kFileNotFound = "指定されたファイルは見つからないか、非対応形式です。";
constexpr const char* kImageUnreadable =
    "この画像は別のレイヤーに economize=\"1\" で読み込まれているため、使用できません。";

}  // namespace

CVelmoraLayer::CVelmoraLayer(std::shared_ptr<ILayerFactory> factory,
                             std::shared_ptr<IImageSource> source)
    : CLayerSet(std::move(factory), std::move(source)) {}

CVelmoraLayer::CVelmoraLayer(std::shared_ptr<ILayerFactory> factory,
                             std::shared_ptr<IImageSource> source, DisplayObjectPtr object,
                             bool picture)
    : CLayerSet(std::move(factory), std::move(source), std::move(object), picture) {}

std::shared_ptr<CLayerSet> CVelmoraLayer::MakeEmpty() const {
  return std::make_shared<CVelmoraLayer>(m_factory, m_source);
}

void CVelmoraLayer::CollectLayers(std::string_view path, LayerMap& layers,
                                  const std::string& prefix) const {
  // With an empty path the walk starts at this set; otherwise the child at `path` must be a
  // container, and its entries are keyed with the prefix `path` + ".".
  const CLayerSet* set = this;
  std::string base = prefix;
  if (!path.empty()) {
    LayerPtr found = FindChild(path);
    set = found ? found->AsLayerSet() : nullptr;
    if (set == nullptr || set->GetKind() != kLayerContainer) return;
    base.append(path).push_back('.');
  }
  for (const auto& [name, child] : set->GetEditChildren()) {
    std::string full = base + name;
    CLayerSet* child_set = child->AsLayerSet();
    if (child_set && child_set->GetKind() == kLayerContainer) {
      // Only CVelmoraLayer containers are descended into, and nested entries are keyed by their
      // parent's key plus ".". For example, prefix "" with container "ui" holding "btn" yields
      // "ui.btn" and then "ui".
      if (auto* velmora = dynamic_cast<CVelmoraLayer*>(child_set)) {
        velmora->CollectLayers("", layers, full + ".");
      }
    }
    // emplace keeps the first entry when a key repeats, and a container is added after its own
    // children.
    layers.emplace(std::move(full), child);
  }
}

void CVelmoraLayer::Render(const CMatrix2D& parent_matrix, float parent_alpha) {
  // The video advances only while the displayed page is visible, and that page is then marked
  // pixel-dirty so the new frame is drawn.
  if (m_video && m_pages[m_displayed_page]->GetVisible()) {
    m_video->Update();
    m_pages[m_displayed_page]->AddDirty(kDirtyPixels);
  }
  CLayerSet::Render(parent_matrix, parent_alpha);
}

void CVelmoraLayer::RenderEditPage(const CMatrix2D& matrix, float alpha) {
  if (m_video && m_pages[m_edit_page]->GetVisible()) {
    m_video->Update();
    m_pages[m_edit_page]->AddDirty(kDirtyPixels);
  }
  CLayerSet::RenderEditPage(matrix, alpha);
}

uint32_t CVelmoraLayer::GetDirty() {
  const uint32_t dirty = CLayerSet::GetDirty();
  const bool moving = m_video && GetVisible() && m_video->IsPlaying();
  return moving ? dirty | kDirtyPixels : dirty;
}

void CVelmoraLayer::ApplyProperties(const CParameterMap& parameters) {
  const DisplayObjectPtr& page = MakeBackPage();
  ApplyLayerProperties(parameters, *page);
}

void CVelmoraLayer::StopTweens(const TweenAction& stop) {
  // The set is moved out and cleared before any callback runs, so a callback that adds tweens to
  // this layer does not touch the set being iterated; clear() is needed because a moved-from set
  // is not guaranteed to be empty.
  const std::set<int32_t> tweens = std::move(m_tweens);
  m_tweens.clear();
  if (stop) {
    for (int32_t id : tweens) stop(id);
  }
}

void CVelmoraLayer::FinishTweens(const TweenAction& finish) {
  // Same order as StopTweens: forget the ids first, then run the action on each.
  const std::set<int32_t> tweens = std::move(m_tweens);
  m_tweens.clear();
  if (finish) {
    for (int32_t id : tweens) finish(id);
  }
}

void CVelmoraLayer::SetDragLock(bool on) {
  if (m_kind == kLayerContainer) {
    for (const auto& [name, child] : GetEditChildren()) {
      if (auto* layer = dynamic_cast<CVelmoraLayer*>(child->AsLayerSet())) layer->SetDragLock(on);
    }
    return;
  }
  if (m_kind != kLayerPicture) return;
  // Remembered for the layer, not per page: a back page made or committed
  // while the lock is on is released with the rest.
  if (on && !m_drag_locked) {
    bool draggable = false;
    // The lock is taken only when some page is draggable; otherwise m_drag_locked stays false and
    // a later release does nothing.
    for (const LayerPtr& page : m_contents) draggable = draggable || (page && page->GetDraggable());
    if (!draggable) return;
    CLayerSet::SetDraggable(false);
    m_drag_locked = true;
  } else if (!on && m_drag_locked) {
    m_drag_locked = false;
    CLayerSet::SetDraggable(true);
  }
}

void CVelmoraLayer::SetDraggable(bool on) {
  // While locked, the value is what the release restores; dragging stays off.
  if (m_drag_locked) {
    // m_drag_locked also holds the remembered value. SetDraggable(false) during the lock clears
    // it, so the release does nothing and dragging stays off; SetDraggable(true) keeps it set, so
    // the release turns dragging back on.
    m_drag_locked = on;
    on = false;
  }
  CLayerSet::SetDraggable(on);
}

std::string CVelmoraLayer::EditPixels(const CParameterMap& parameters) {
  auto text = [&](std::string_view name) {
    auto found = parameters.find(name);
    return found == parameters.end() ? std::string_view() : std::string_view(found->second);
  };
  const EPixelOperation operation = ParsePixelOperation(text("mode"));

  // The pictures of the displayed page: one image, or every frame of an
  // animation.
  std::vector<ILayer*> pictures;
  bool animation = false;
  if (m_kind == kLayerPicture) {
    // A picture layer edits only its displayed picture, and an animation page edits each non-null
    // frame. A frame that is not an ILayer becomes a null entry, which is reported as a frame
    // without a surface.
    pictures.push_back(DisplayedPicture().get());
  } else if (auto* frames = dynamic_cast<CAnimationLayer*>(m_pages[m_displayed_page].get())) {
    animation = true;
    for (const auto& [time, frame] : frames->GetFrames()) {
      if (!frame) continue;
      pictures.push_back(dynamic_cast<ILayer*>(frame.get()));
    }
  } else {
    return kNoSurface;
  }
  // This is checked before any picture is touched, since copying a shared image needs the factory.
  if (!m_factory) return animation ? kFrameNotEditable : kNotEditable;

  uint32_t color = 0;
  bool opaque = false;
  if (operation == EPixelOperation::kAdd || operation == EPixelOperation::kMultiply) {
    // A colour that cannot be parsed falls back to 0.
    if (!ParseLayerColor(text("color"), color, opaque)) color = 0;
  }
  for (ILayer* picture : pictures) {
    SurfacePtr surface = picture ? picture->GetSurface() : nullptr;
    if (!surface) return animation ? kFrameWithoutSurface : kNoSurface;
    if (m_source && m_source->IsShared(*surface)) {
      // Other layers show the cached image: work on a private copy.
      SurfacePtr copy = CopySurface(m_factory.get(), *surface);
      if (!copy) return animation ? kFrameNotEditable : kNotEditable;
      // For a picture layer, every page holding the same surface switches to the copy so those
      // pages stay in step; an animation frame is switched on its own.
      if (m_kind == kLayerPicture) {
        for (const LayerPtr& content : m_contents) {
          if (content && content->GetSurface() == surface) content->SetSurface(copy);
        }
      } else {
        picture->SetSurface(copy);
      }
      surface = std::move(copy);
    }
    CPixelView view;
    // An error ends the loop early, so frames handled before it stay edited.
    if (!LockPixelView(*surface, view)) {
      return animation ? kFrameNotEditable : kNotEditable;
    }
    if (operation == EPixelOperation::kBlend) {
      if (!m_source) return kFileNotFound;
      // The pasted image is bound from the source for this frame only and unbound right after,
      // including when it could not be locked.
      SurfacePtr image = m_source->Bind(text("file"));
      if (!image) return kFileNotFound;
      CPixelView image_view;
      const bool readable = LockPixelView(*image, image_view);
      if (readable) {
        BlendPixels(image_view, ParseScriptInt(std::string(text("left"))),
                    ParseScriptInt(std::string(text("top"))), view);
      }
      m_source->Unbind(image);
      if (!readable) return kImageUnreadable;
    } else {
      ApplyPixelOperation(operation, color, view);
    }
    // Marks the picture so the changed pixels are drawn.
    picture->AddDirty(kDirtyPixels);
  }
  return {};
}

}  // namespace velmora
