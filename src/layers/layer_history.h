#pragma once
// CLayerHistory: for each layer path, the layer tags that built it. Saves
// keep it, and loading a save rebuilds the tree by running the tags again
// (nothing is recorded while they replay).

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_block.h"

namespace velmora {

class CLayerHistory {
 public:
  using TagList = std::vector<CScriptBlock>;
  using Map = std::map<std::string, TagList>;

  // The list of `path` becomes this one tag.
  void Replace(const std::string& path, CScriptBlock tag);
  void Append(const std::string& path, CScriptBlock tag);
  // Walks the list from the newest entry back to the first one of the same
  // tag name whose values for every key of `keys` equal the new tag's, and
  // copies every parameter of the new tag into it; appends when none
  // matches.
  void Merge(const std::string& path, const CScriptBlock& tag,
             const std::vector<std::string_view>& keys = {});
  // Removes every entry of tag `name` whose parameters have exactly the
  // given values.
  void Remove(const std::string& path, std::string_view name,
              const std::vector<std::pair<std::string_view, std::string>>& values);
  void Erase(const std::string& path) { m_tags.erase(path); }
  // Moves the list of `from` to `to` (replacing it), rewriting each tag's
  // "id" to `to`.
  void Move(const std::string& from, const std::string& to);
  // Removes the list of `path` and hands it over (empty when there is none).
  TagList Take(const std::string& path);
  // Stores `list` as the list of `path` (replacing it), rewriting each tag's
  // "id" to `path`; an empty list leaves no entry.
  void Put(const std::string& path, TagList list);
  void Clear() { m_tags.clear(); }

  // The list of `path`; empty when there is none.
  const TagList& Get(const std::string& path) const;
  const Map& GetAll() const { return m_tags; }
  void SetAll(Map tags) { m_tags = std::move(tags); }

 private:
  Map m_tags;
};

}  // namespace velmora
