/*
 * Keeps, per layer path, an ordered list of script blocks in a std::map sorted by path. Replace,
 * Append and Merge add to a path's list and create the list when it is absent. Remove filters a
 * list. Take, Put and Move relocate whole lists and rewrite each block's "id" to its new path. Get
 * hands out a static empty list for absent paths.
 */
#include "layers/layer_history.h"

#include <algorithm>

namespace velmora {

void CLayerHistory::Replace(const std::string& path, CScriptBlock tag) {
  TagList& list = m_tags[path];
  list.clear();
  list.push_back(std::move(tag));
}

void CLayerHistory::Append(const std::string& path, CScriptBlock tag) {
  m_tags[path].push_back(std::move(tag));
}

void CLayerHistory::Merge(const std::string& path, const CScriptBlock& tag,
                          const std::vector<std::string_view>& keys) {
  TagList& list = m_tags[path];
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->GetName() != tag.GetName()) continue;
    // With no keys, every entry of the same name matches, so the newest one is merged into.
    const bool same = std::all_of(keys.begin(), keys.end(), [&](std::string_view key) {
      return it->Has(key) == tag.Has(key) && it->GetString(key) == tag.GetString(key);
    });
    if (!same) continue;
    // Parameters found only in the old entry are kept; only the values the new tag carries
    // overwrite.
    for (const auto& [key, value] : tag.GetParameters()) it->SetString(key, value);
    return;
  }
  list.push_back(tag);
}

void CLayerHistory::Remove(const std::string& path, std::string_view name,
                           const std::vector<std::pair<std::string_view, std::string>>& values) {
  auto found = m_tags.find(path);
  if (found == m_tags.end()) return;
  // The path's entry stays in the map even when this leaves its list empty.
  std::erase_if(found->second, [&](const CScriptBlock& entry) {
    if (entry.GetName() != name) return false;
    return std::all_of(values.begin(), values.end(), [&](const auto& pair) {
      // An empty `values` removes every entry of `name`.
      return entry.Has(pair.first) && entry.GetString(pair.first) == pair.second;
    });
  });
}

void CLayerHistory::Move(const std::string& from, const std::string& to) {
  if (m_tags.find(from) == m_tags.end()) return;
  Put(to, Take(from));
}

CLayerHistory::TagList CLayerHistory::Take(const std::string& path) {
  auto found = m_tags.find(path);
  if (found == m_tags.end()) return {};
  TagList list = std::move(found->second);
  m_tags.erase(found);
  return list;
}

void CLayerHistory::Put(const std::string& path, TagList list) {
  if (list.empty()) {
    m_tags.erase(path);
    return;
  }
  for (CScriptBlock& tag : list) tag.SetString("id", path);
  m_tags[path] = std::move(list);
}

const CLayerHistory::TagList& CLayerHistory::Get(const std::string& path) const {
  static const TagList kEmpty;
  auto found = m_tags.find(path);
  return found == m_tags.end() ? kEmpty : found->second;
}

}  // namespace velmora
