#pragma once
// CVideoTags: the video tag and the video finish events. A video tag with a
// layer id makes a picture layer that plays the file (file, file.mja,
// file.ogv, the first that opens) and records itself as the layer's
// history, as lyc does. Window-level videos (no id) and Ogg Theora files
// are not played by this build: they are reported, and the script goes on.

#include <memory>
#include <string>

#include "engine/engine_context.h"
#include "layers/layer_tags.h"
#include "layers/layer_tree.h"

namespace velmora {

class CFile;
class IVideoLayer;

class CVideoTags {
 public:
  CVideoTags(IEngineContext& engine, CLayerTree& tree, CLayerTags& layer_tags)
      : m_engine(engine), m_tree(tree), m_layer_tags(layer_tags) {}

  void Register();

  void Video(const CScriptBlock& block, bool replaying);
  void SetOnVideoFinish(const CScriptBlock& block);
  void DeleteOnVideoFinish(const CScriptBlock& block);

 private:
  void LayerVideo(const CScriptBlock& block, bool replaying);
  // The first of `name`, `name`.mja, `name`.ogv that opens; nullptr when
  // none does.
  std::shared_ptr<CFile> OpenVideoFile(const std::string& name) const;
  // The decoder of the layer at `id`; nullptr when it shows no video.
  std::shared_ptr<IVideoLayer> FindVideo(const std::string& id) const;

  IEngineContext& m_engine;
  CLayerTree& m_tree;
  CLayerTags& m_layer_tags;
};

// Messages of the video tag.
inline constexpr const char* kVideoFileNotFound = "指定されたファイルは見つかりません。";
inline constexpr const char* kVideoUnsupported = "指定されたファイルは非対応形式です。";
inline constexpr const char* kVideoWindowNotYet =
    "ウィンドウ全体のビデオ「%s」は、このバージョンではまだ再生できません。";

}  // namespace velmora
