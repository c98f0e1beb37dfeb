#pragma once
// CLabelTable: a script's labels, from name to the index of the block that
// follows the label. Names sit in one array in the order they were first
// added, found through a flat open-addressing index, so adding the thousands
// of labels of a long script costs no allocation per label and no walk of
// scattered nodes. Equality ignores that order, as for any map.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/memory_arena.h"

namespace velmora {

class CLabelTable {
 public:
  using value_type = std::pair<std::string, int32_t>;
  using Entries = std::vector<value_type, TArenaAllocator<value_type>>;
  using iterator = Entries::const_iterator;
  using const_iterator = iterator;

  CLabelTable() = default;
  // A table kept in a script's arena.
  explicit CLabelTable(const std::shared_ptr<CMemoryArena>& arena)
      : m_entries(TArenaAllocator<value_type>(arena)), m_slots(TArenaAllocator<uint64_t>(arena)) {}

  iterator begin() const { return m_entries.begin(); }
  iterator end() const { return m_entries.end(); }
  size_t size() const { return m_entries.size(); }
  bool empty() const { return m_entries.empty(); }
  void clear();
  void reserve(size_t count);

  iterator find(std::string_view name) const;
  bool contains(std::string_view name) const { return find(name) != end(); }
  // The index of `name`; throws std::out_of_range when it is absent.
  int32_t at(std::string_view name) const;
  // Maps `name` to `index`, replacing an earlier index.
  std::pair<iterator, bool> insert_or_assign(std::string_view name, int32_t index);
  // Adds `name` when absent; an existing index is kept.
  std::pair<iterator, bool> emplace(std::string_view name, int32_t index);

  bool operator==(const CLabelTable& other) const;

 private:
  // The slot holding `name`, or the empty slot where it would go.
  size_t Probe(std::string_view name, uint32_t hash) const;
  void Rehash(size_t slots);

  Entries m_entries;
  // 0 for an empty slot, else the name's hash above the entry index + 1.
  std::vector<uint64_t, TArenaAllocator<uint64_t>> m_slots;
};

}  // namespace velmora
