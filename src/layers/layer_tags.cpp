/*
 * Implements the layer script tags that create, delete, move, restyle and save layers in the
 * shared CLayerTree. Each handler checks its block's parameters and reports the first problem
 * through the engine before it touches the tree, so a refused tag leaves the tree as it was.
 * Create and Rename use CanStoreLayerAt and, for Create, FactoryForNewLayer to refuse paths that
 * would pass through a non-container. Unless replaying, they then bring the layer tag history in
 * line: Create replaces a path's record, Properties merges into it, Delete and Rename erase or
 * move the records of the whole subtree.
 */
#include "layers/layer_tags.h"

#include <vector>

#include "layers/layer_properties.h"
#include "layers/save_file_name.h"
#include "storage/encoding.h"
#include "storage/file_system.h"

namespace velmora {

namespace {

constexpr const char* kBadSize = "レイヤーの大きさ（%s×%s）が不正です。";
constexpr const char* kRootNotDeletable = "ルートレイヤーは削除できません。";
constexpr const char* kIntoItself = "レイヤー「%s」を自分の下の「%s」へ移すことはできません。";
constexpr const char* kBadFileName = "保存するファイル名「%s」が不正です。";
constexpr const char* kEncodeFailed = "画像を PNG にできませんでした。";

}  // namespace

// Whether every existing intermediate component of `path` is a container,
// so that SetChild(path, layer) stores the layer.
bool CanStoreLayerAt(const CVelmoraLayer& root, std::string_view path) {
  // The walk goes one path component at a time, e.g. "a.b.c": "a" must be a container if present,
  // then "b" inside it; the last component "c" is never checked because it is what gets stored.
  const CLayerSet* set = &root;
  while (true) {
    const CPathSplit split = SplitLayerPath(path);
    if (!split.has_rest) return true;
    auto found = set->GetEditChildren().find(std::string(split.head));
    if (found == set->GetEditChildren().end()) return true;  // made on the way
    set = found->second->AsLayerSet();
    // A child that is not a layer set, or is a set of another kind, cannot hold the rest of the
    // path.
    if (set == nullptr || set->GetKind() != kLayerContainer) return false;
    path = split.rest;
  }
}

void CLayerTags::Register() {
  // Turns a member function pointer into a callable bound to this object, so every tag shares one
  // handler signature.
  auto bind = [this](void (CLayerTags::*handler)(const CScriptBlock&, bool)) {
    return [this, handler](const CScriptBlock& block, bool replaying) {
      (this->*handler)(block, replaying);
    };
  };
  m_engine.RegisterTag("lyc", bind(&CLayerTags::Create));
  m_engine.RegisterTag("lydel", bind(&CLayerTags::Delete));
  m_engine.RegisterTag("lyrename", bind(&CLayerTags::Rename));
  m_engine.RegisterTag("lyprop", bind(&CLayerTags::Properties));
  m_engine.RegisterTag("lysave", bind(&CLayerTags::Save));
  // animedel runs the same handler as lydel.
  m_engine.RegisterTag("animedel", bind(&CLayerTags::Delete));
}

void CLayerTags::DeleteLayer(const std::string& path, bool replaying) {
  CVelmoraLayer::LayerMap below;
  // The layers below the path are collected before the removal, while they can still be reached
  // through the tree.
  m_tree.GetRoot()->CollectLayers(path, below, std::string());
  m_tree.GetRoot()->SetChild(path, nullptr);
  // A replayed tag leaves the history alone, because the history is what is being replayed.
  if (replaying) return;
  m_tree.GetHistory().Erase(path);
  // Every descendant's record is erased too, so none of them would be recreated on load under a
  // parent that is gone.
  for (const auto& [child_path, layer] : below) m_tree.GetHistory().Erase(child_path);
}

ILayerFactory* FactoryForNewLayer(IEngineContext& engine, CLayerTree& tree,
                                  const CScriptBlock& block, const std::string& id) {
  // The path is checked before the tree is asked, so a malformed id is reported as such and not as
  // a bad target.
  if (!IsValidLayerPath(id)) {
    engine.ReportTagError(1, block, kLayerBadPath, id.c_str());
    return nullptr;
  }
  // The tree would not take the layer, and a record of it would make one on
  // load that the player never had.
  if (!CanStoreLayerAt(*tree.GetRoot(), id)) {
    engine.ReportTagError(1, block, kLayerBadTarget, id.c_str());
    return nullptr;
  }
  ILayerFactory* factory = tree.GetFactory().get();
  // A missing factory is reported here, and the null pointer tells the caller to stop.
  if (factory == nullptr) engine.ReportTagErrorText(1, block, kLayerNoRenderer);
  return factory;
}

void CLayerTags::Create(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  ILayerFactory* factory = FactoryForNewLayer(m_engine, m_tree, block, id);
  if (factory == nullptr) return;
  // Everything is loaded before the old layer goes, so a failure leaves it.
  SurfacePtr image = m_tree.BindImage(block.GetString("file"));
  if (!image) {
    // Without a loadable file, all three of width, height and color are needed to make a plain
    // filled surface instead.
    if (!(block.Has("width") && block.Has("height") && block.Has("color"))) {
      m_engine.ReportTagErrorText(1, block, kLayerFileNotFound);
      return;
    }
    const int32_t width = block.GetInt("width");
    const int32_t height = block.GetInt("height");
    uint32_t color = 0;
    bool opaque = false;
    // An unreadable color falls back to 0.
    if (!ParseLayerColor(block.GetString("color"), color, opaque)) color = 0;
    // The pixel count is multiplied in 64 bits, so e.g. 70000×70000 cannot wrap around in 32 bits
    // and slip under kMaxSurfacePixels.
    if (width > 0 && height > 0 && int64_t{width} * height <= kMaxSurfacePixels) {
      image = MakeFilledSurface(factory, width, height, opaque ? kFormatOpaque : kFormatAlpha,
                                color);
    }
    if (!image) {
      // The error quotes the size as written in the script, not the parsed numbers.
      m_engine.ReportTagError(1, block, kBadSize, block.GetString("width").c_str(),
                              block.GetString("height").c_str());
      return;
    }
  }
  SurfacePtr mask;
  if (block.Has("mask")) {
    mask = m_tree.BindImage(block.GetString("mask"));
    // The mask must be a grey surface; a colour image there is refused like a missing file.
    if (!mask || mask->GetFormat() != kFormatGrey) {
      m_engine.ReportTagErrorText(1, block, kLayerFileNotFound);
      return;  // the bindings are released with the pointers
    }
  }
  LayerPtr picture = factory->CreateLayer();
  if (!picture) {
    m_engine.ReportTagErrorText(1, block, kLayerNoRenderer);
    return;
  }
  picture->SetSurface(std::move(image));
  if (mask) picture->SetMask(std::move(mask));
  // The anchor goes to the centre of the new picture, e.g. a 640×480 image gets 320, 240.
  picture->SetAnchorX(picture->GetWidth() / 2.0f);
  picture->SetAnchorY(picture->GetHeight() / 2.0f);
  // The old layer at the id and everything below it go only now, after every load has succeeded.
  DeleteLayer(id, replaying);
  m_tree.GetRoot()->SetChild(id, m_tree.MakeLayer(std::move(picture), true));
  // Replace, not merge: the create tag becomes the whole record of this path.
  if (!replaying) m_tree.GetHistory().Replace(id, block);
}

void CLayerTags::Delete(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  // "!" means the root only when no child is called "!", so only then is it refused.
  if (id == "!" && !m_tree.GetRoot()->FindChild(id)) {
    m_engine.ReportTagErrorText(1, block, kRootNotDeletable);
    return;
  }
  if (!IsValidLayerPath(id)) {
    m_engine.ReportTagError(1, block, kLayerBadPath, id.c_str());
    return;
  }
  DeleteLayer(id, replaying);
}

void CLayerTags::Rename(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  const std::string& to = block.GetString("to");
  const VelmoraLayerPtr& root = m_tree.GetRoot();
  // An invalid source path is reported as not found, not as a bad path.
  LayerPtr layer = IsValidLayerPath(id) ? root->FindChild(id) : nullptr;
  if (!layer) {
    m_engine.ReportTagErrorText(1, block, kLayerNotFound);
    return;
  }
  if (!IsValidLayerPath(to)) {
    m_engine.ReportTagError(1, block, kLayerBadPath, to.c_str());
    return;
  }
  // Moving onto itself does nothing and records nothing.
  if (to == id) return;
  // Refuses moving into its own subtree: with id "a", the target "a.b" is refused but "ab" is not,
  // because the character after the prefix must be a dot.
  if (to.size() > id.size() && to.compare(0, id.size(), id) == 0 && to[id.size()] == '.') {
    m_engine.ReportTagError(1, block, kIntoItself, id.c_str(), to.c_str());
    return;
  }
  // Checked before anything moves, so a refused move changes nothing. The
  // layer being moved cannot stand on the way (that would be the case
  // above), so its removal does not change the answer.
  if (!CanStoreLayerAt(*root, to)) {
    m_engine.ReportTagError(1, block, kLayerBadTarget, to.c_str());
    return;
  }
  CVelmoraLayer::LayerMap moved;
  root->CollectLayers(id, moved, std::string());
  // The moved layer itself is added to its collected descendants, so one loop moves every record.
  moved.emplace(id, layer);
  CVelmoraLayer::LayerMap replaced;
  if (root->FindChild(to)) {
    root->CollectLayers(to, replaced, std::string());
    // A null entry stands for the target layer itself, whose subtree is overwritten.
    replaced.emplace(to, nullptr);
  }
  // The source is detached before it is stored at the target, so the layer is never in two places
  // at once.
  root->SetChild(id, nullptr);
  root->SetChild(to, layer);
  if (replaying) return;
  // The moved records are taken out first: the replaced layer may be the
  // moved one's own parent (a.b onto a), whose records include them.
  std::vector<std::pair<std::string, CLayerHistory::TagList>> lists;
  for (const auto& [path, moved_layer] : moved) {
    // The moved path's prefix is swapped, e.g. id "a", to "b", path "a.x" gives "b.x".
    const std::string target = to + path.substr(id.size());
    lists.emplace_back(target, m_tree.GetHistory().Take(path));
    // A top-level layer registered under a moved path follows it to the new name.
    if (m_tree.GetTopLayer(path)) m_tree.RenameTopLayer(path, target);
  }
  for (const auto& [path, old] : replaced) m_tree.GetHistory().Erase(path);
  for (auto& [target, list] : lists) m_tree.GetHistory().Put(target, std::move(list));
}

void CLayerTags::Properties(const CScriptBlock& block, bool replaying) {
  const std::string& id = block.GetString("id");
  // A value without digits reads as 0, as everywhere in scripts; the tag
  // still applies (and is recorded) with the rest of its values.
  const std::string warning = CheckLayerProperties(block.GetParameters());
  // The warning is reported at level 2 and does not stop the tag.
  if (!warning.empty()) m_engine.ReportTagErrorText(2, block, warning);
  LayerPtr layer = m_tree.Find(id);
  if (!layer) {
    DisplayObjectPtr top =
        id.size() > 1 && id[0] == '~' ? m_tree.GetTopLayer(std::string_view(id).substr(1)) : nullptr;
    if (!top) {
      m_engine.ReportTagErrorText(1, block, kLayerNotFound);
      return;
    }
    ApplyLayerProperties(block.GetParameters(), *top);
    if (!replaying) m_tree.GetHistory().Merge(id, block);
    return;
  }
  // Scriptable layers apply their own properties, sets apply them to their back page, and any
  // other layer gets them directly.
  if (auto* velmora = dynamic_cast<CVelmoraLayer*>(layer.get())) {
    velmora->ApplyProperties(block.GetParameters());
  } else if (CLayerSet* set = layer->AsLayerSet()) {
    ApplyLayerProperties(block.GetParameters(), *set->MakeBackPage());
  } else {
    ApplyLayerProperties(block.GetParameters(), *layer);
  }
  if (block.Has("clickablethreshold")) {
    layer->SetClickableThreshold(block.GetInt("clickablethreshold"));
  }
  if (block.Has("draggable")) layer->SetDraggable(ParseLayerFlag(block.GetString("draggable")));
  if (block.Has("dragarea")) {
    const auto parts = SplitCommas(block.GetString("dragarea"));
    // A drag area is set only from exactly four comma-separated numbers; any other count is
    // ignored.
    if (parts.size() == 4) {
      layer->SetDragArea(TRectF::FromCorners(ReadLayerNumber(parts[0]), ReadLayerNumber(parts[1]),
                                             ReadLayerNumber(parts[2]), ReadLayerNumber(parts[3])));
    }
  }
  CLayerSet* set = layer->AsLayerSet();
  if (block.Has("intermediate_render") && set) {
    const std::string& mode = block.GetString("intermediate_render");
    set->SetIntermediateRender(ParseLayerFlag(mode));
    // Modes "1" and "2" also choose the intermediate format; other values only switch the
    // intermediate render on or off.
    if (mode == "1") set->SetIntermediateMode(kFormatAlpha);
    if (mode == "2") set->SetIntermediateMode(kFormatOpaque);
  }
  if (block.Has("intermediate_render_mask")) {
    // A mask image that cannot be bound is passed over without an error.
    if (SurfacePtr mask = m_tree.BindImage(block.GetString("intermediate_render_mask"))) {
      layer->SetMask(std::move(mask));
    }
  }
  // Merge keeps the layer's earlier parameters and adds or overwrites the ones in this tag.
  if (!replaying) m_tree.GetHistory().Merge(id, block);
}

// Saving changes no layer, so it is neither recorded in the history nor affected by replaying.
void CLayerTags::Save(const CScriptBlock& block, bool) {
  const std::string& id = block.GetString("id");
  LayerPtr layer = m_tree.Find(id);
  if (!layer) {
    m_engine.ReportTagErrorText(1, block, kLayerNotFound);
    return;
  }
  SurfacePtr surface = layer->GetSurface();
  if (!surface) {
    m_engine.ReportTagErrorText(1, block, kLayerHasNoSurface);
    return;
  }
  const std::string name = SaveFileName(block.GetString("file"), m_engine.GetEncoding());
  if (name.empty()) {
    m_engine.ReportTagError(1, block, kBadFileName, block.GetString("file").c_str());
    return;
  }
  if (!m_tree.GetEncoder()) return;  // no PNG writer attached: nothing is written
  std::vector<uint8_t> png;
  png.reserve(102400);
  // The encoder returns true on failure.
  if (m_tree.GetEncoder()->EncodePng(*surface, png)) {
    m_engine.ReportTagErrorText(1, block, kEncodeFailed);
    return;
  }
  // A file that cannot be written is not reported.
  std::string folder = m_engine.GetSaveFolder();
  // A slash is added only when the folder is not empty and lacks one, so the name is never glued
  // onto the folder.
  if (!folder.empty() && folder.back() != '/') folder.push_back('/');
  WriteFileReplacing(folder + name, png.data(), png.size(), kEncodingUtf8);
}

}  // namespace velmora
