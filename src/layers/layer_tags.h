#pragma once
// The layer tags: lyc (create), lydel and animedel (delete), lyrename
// (move), lyprop (set properties) and lysave (write a layer's image as
// PNG into the save folder). Each records what it did in the layer tag
// history unless it replays a save.

#include <string>
#include <string_view>

#include "engine/engine_context.h"
#include "layers/layer_tree.h"

namespace velmora {

class CLayerTags {
 public:
  CLayerTags(IEngineContext& engine, CLayerTree& tree) : m_engine(engine), m_tree(tree) {}

  // Registers the tags in the order of the tag index.
  void Register();

  void Create(const CScriptBlock& block, bool replaying);
  void Delete(const CScriptBlock& block, bool replaying);
  void Rename(const CScriptBlock& block, bool replaying);
  void Properties(const CScriptBlock& block, bool replaying);
  void Save(const CScriptBlock& block, bool replaying);

  // Removes the layer at `path` with everything below it; unless
  // replaying, their histories go too.
  void DeleteLayer(const std::string& path, bool replaying);

 private:
  IEngineContext& m_engine;
  CLayerTree& m_tree;
};

// Whether every existing intermediate component of `path` below `root` is
// a container, so that SetChild(path, layer) stores the layer.
bool CanStoreLayerAt(const CVelmoraLayer& root, std::string_view path);

// The factory a tag that makes a layer at `id` draws with, after the path
// is checked; null, with the tag's error reported, when there is none or the
// path cannot take a layer.
ILayerFactory* FactoryForNewLayer(IEngineContext& engine, CLayerTree& tree,
                                  const CScriptBlock& block, const std::string& id);

// Messages of the layer tags.
inline constexpr const char* kLayerFileNotFound =
    "指定されたファイルは見つからないか、非対応形式です。";
inline constexpr const char* kLayerNotFound = "指定されたレイヤーが見つかりません。";
inline constexpr const char* kLayerBadPath = "レイヤーのパス「%s」が不正です。";
inline constexpr const char* kLayerBadTarget =
    "レイヤーのパス「%s」の途中にコンテナではないレイヤーがあります。";
inline constexpr const char* kLayerNoRenderer = "レイヤーを作る描画機能がありません。";
inline constexpr const char* kLayerHasNoSurface = "このレイヤーにはサーフェイスがありません。";

}  // namespace velmora
