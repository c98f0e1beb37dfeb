/*
 * Saves the backlog settings held by the text links, the text tags and the engine context under
 * fixed keys, and restores them in two steps. Deserialize only fills m_read; Replay later applies
 * what it holds and then empties it. A key missing from a slot leaves its optional empty, so
 * Replay skips that setting and keeps the current one.
 */
#include "text/backlog_settings_saved_part.h"

#include <utility>

#include "engine/engine_context.h"
#include "storage/serializer.h"
#include "text/text_links.h"
#include "text/text_tags.h"

namespace velmora {
namespace {

constexpr uint32_t kKeyLayer = 62;
constexpr uint32_t kKeyWrite = 52;
constexpr uint32_t kKeyIncludeFont = 61;
constexpr uint32_t kKeyAllowed = 17;
constexpr uint32_t kKeyHidden = 37;
constexpr uint32_t kKeyIcons = 20;

// A missing or unreadable flag becomes nullopt rather than false, so an absent key is not taken as
// switched off.
std::optional<bool> ReadFlag(CSerializer& s, uint32_t key) {
  bool flag = false;
  if (!s.ReadBool(key, flag)) return std::nullopt;
  return flag;
}

}  // namespace

void CBacklogSettingsSavedPart::Serialize(CSerializer& s) const {
  s.WriteString(kKeyLayer, m_links->GetBacklogLayerName());
  s.WriteBool(kKeyWrite, m_tags.GetBacklogWrite());
  s.WriteBool(kKeyIncludeFont, m_links->GetIncludeFont());
  s.WriteBool(kKeyAllowed, m_engine.IsBacklogAllowed());
  // The hidden layers as a set of names (the value means nothing).
  std::map<std::string, std::string> hidden;
  for (const std::string& name : m_links->GetHideList()) hidden[name] = "1";
  s.WriteTextMap(kKeyHidden, hidden);
  // Only the message layers that show a layer: an entry switched off is the
  // same as none.
  std::map<std::string, std::string> icons;
  for (const auto& [name, icon] : m_links->GetIconInfos()) {
    if (icon.on) icons[name] = icon.layer;
  }
  s.WriteTextMap(kKeyIcons, icons);
}

void CBacklogSettingsSavedPart::Deserialize(CSerializer& s) {
  // Reset first, so a value from an earlier read that was never replayed cannot be applied with
  // this one.
  m_read = CRead();
  std::string layer;
  if (s.ReadString(kKeyLayer, layer)) m_read.layer = std::move(layer);
  m_read.write = ReadFlag(s, kKeyWrite);
  m_read.include_font = ReadFlag(s, kKeyIncludeFont);
  m_read.allowed = ReadFlag(s, kKeyAllowed);
  std::map<std::string, std::string> hidden;
  if (s.ReadTextMap(kKeyHidden, hidden)) {
    std::vector<std::string> names;
    for (auto& entry : hidden) names.push_back(entry.first);
    m_read.hidden = std::move(names);
  }
  std::map<std::string, std::string> icons;
  if (s.ReadTextMap(kKeyIcons, icons)) m_read.icons = std::move(icons);
}

void CBacklogSettingsSavedPart::Replay(const CReplayOptions& /*options*/) {
  // A moved-from optional stays engaged, so m_read is reset explicitly; a second Replay without a
  // new read then changes nothing.
  CRead read = std::move(m_read);
  m_read = CRead();
  if (read.layer) m_links->SetBacklogLayerName(std::move(*read.layer));
  if (read.write) m_tags.SetBacklogWrite(*read.write);
  if (read.include_font) m_links->SetIncludeFont(*read.include_font);
  if (read.allowed) m_engine.SetBacklogAllowed(*read.allowed);
  if (read.hidden) m_links->SetHideList(std::move(*read.hidden));
  if (read.icons) {
    auto& infos = m_links->GetIconInfos();
    // Restored icons replace the whole map, and every entry read comes back switched on, because
    // only switched-on entries were written.
    infos.clear();
    for (auto& [name, layer] : *read.icons) {
      CIconInfo& icon = infos[name];
      icon.on = true;
      icon.layer = std::move(layer);
    }
  }
}

}  // namespace velmora
