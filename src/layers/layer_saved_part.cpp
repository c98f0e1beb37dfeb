#include "layers/layer_saved_part.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine_context.h"
#include "layers/layer_tree.h"
#include "storage/serializer.h"

namespace velmora {
namespace {

constexpr uint32_t kKeyHistory = 24;
constexpr uint32_t kKeyTopNames = 64;
// A serialized block holds at least its line and its name's length.
constexpr uint32_t kMinimumBlockBytes = 8;

}  // namespace

CLayerSavedPart::CLayerSavedPart(IEngineContext& engine, std::shared_ptr<CLayerTree> tree)
    : m_engine(engine), m_tree(std::move(tree)) {}

void CLayerSavedPart::Serialize(CSerializer& serializer) const {
  const CLayerHistory::Map& all = m_tree->GetHistory().GetAll();
  serializer.WriteCount(kKeyHistory, static_cast<uint32_t>(all.size()));
  for (const auto& [path, tags] : all) {
    serializer.WriteString(0, path);
    serializer.WriteCount(0, static_cast<uint32_t>(tags.size()));
    for (const CScriptBlock& tag : tags) serializer.WriteObject(0, tag);
  }
}

void CLayerSavedPart::Deserialize(CSerializer& serializer) {
  m_read = false;
  m_pending.clear();
  m_top_names.reset();
  uint32_t paths = 0;
  if (!serializer.ReadCount(kKeyHistory, paths, 8)) return;
  CLayerHistory::Map read;
  for (uint32_t p = 0; p < paths; ++p) {
    std::string path;
    uint32_t count = 0;
    if (!serializer.ReadString(0, path) || !serializer.ReadCount(0, count, kMinimumBlockBytes)) {
      return;
    }
    CLayerHistory::TagList& tags = read[path];
    for (uint32_t n = 0; n < count; ++n) {
      CScriptBlock tag;
      if (!serializer.ReadObject(0, tag)) return;
      tags.push_back(std::move(tag));
    }
  }
  m_pending = std::move(read);
  m_read = true;
}

void CLayerSavedPart::Replay(const CReplayOptions& options) {
  // A slot without the key leaves the layers as they are.
  if (!m_read) return;
  m_read = false;
  // A fresh tree, except for the message layers standing in it: they are
  // the text's, restored before the layers, and stay where they are.
  std::vector<std::pair<std::string, LayerPtr>> kept;
  const std::optional<std::vector<std::string>> listed = std::move(m_top_names);
  m_top_names.reset();
  const auto was_saved = [&listed](const std::string& name) {
    return !listed || std::find(listed->begin(), listed->end(), name) != listed->end();
  };
  for (const auto& [name, top] : m_tree->GetTopLayers()) {
    if (!top.in_root || !was_saved(name)) continue;
    if (LayerPtr layer = m_tree->GetRoot()->FindChild(name)) kept.emplace_back(name, layer);
  }
  if (options.show_at_once) {
    m_tree->Reset();
  } else {
    // The picture on screen stays until a transition brings the restored
    // one in: only the edit side starts afresh.
    m_tree->ClearEditSide();
  }
  for (auto& [name, layer] : kept) m_tree->GetRoot()->SetChild(name, std::move(layer));
  // Paths in order: a container's own path sorts before those below it.
  for (const auto& [path, tags] : m_pending) {
    for (const CScriptBlock& tag : tags) {
      if (tag.GetName() == "lyprop" && !tag.Has("colormultiply")) {
        CScriptBlock with_default(tag);
        with_default.SetString("colormultiply", "FFFFFF");
        m_engine.ReplayTag(with_default);
      } else {
        m_engine.ReplayTag(tag);
      }
    }
  }
  m_tree->GetHistory().SetAll(std::move(m_pending));
  m_pending.clear();
  // The restored picture is what the slot showed, without waiting for a
  // flip.
  if (options.show_at_once) m_tree->Commit();
}

}  // namespace velmora

namespace velmora {

void CLayerNamesSavedPart::Serialize(CSerializer& serializer) const {
  std::vector<std::string> names;
  for (const auto& entry : m_tree->GetTopLayers()) names.push_back(entry.first);
  serializer.WriteStrings(kKeyTopNames, names);
}

void CLayerNamesSavedPart::Deserialize(CSerializer& serializer) {
  // Read after the history (the parts are read in replay order, the
  // history's part first), which forgets an earlier slot's names.
  std::vector<std::string> names;
  if (serializer.ReadStrings(kKeyTopNames, names)) m_layers->SetSavedTopNames(std::move(names));
}

}  // namespace velmora
