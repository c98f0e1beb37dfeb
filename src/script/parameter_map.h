#pragma once
// CParameterMap: the parameters of a script block, an ordered map from name to
// value (byte strings) kept as one sorted vector. Blocks hold few
// parameters, and a parsed script holds hundreds of thousands of blocks: one
// allocation per block instead of one per parameter keeps parsing and loading
// fast; the parser takes that one from the script's arena (a map made with
// an arena keeps it alive; a copy of it uses the heap). Iteration is in
// ascending byte order of the names; each name occurs once.

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "storage/memory_arena.h"

namespace velmora {

class CParameterMap {
 public:
  using value_type = std::pair<std::string, std::string>;
  using Storage = std::vector<value_type, TArenaAllocator<value_type>>;
  using iterator = Storage::iterator;
  using const_iterator = Storage::const_iterator;

  CParameterMap() = default;
  explicit CParameterMap(std::shared_ptr<CMemoryArena> arena)
      : m_pairs(TArenaAllocator<value_type>(std::move(arena))) {}
  CParameterMap(std::initializer_list<value_type> pairs) {
    for (const value_type& pair : pairs) insert_or_assign(pair.first, pair.second);
  }

  iterator begin() { return m_pairs.begin(); }
  iterator end() { return m_pairs.end(); }
  const_iterator begin() const { return m_pairs.begin(); }
  const_iterator end() const { return m_pairs.end(); }
  size_t size() const { return m_pairs.size(); }
  bool empty() const { return m_pairs.empty(); }
  void clear() { m_pairs.clear(); }
  void reserve(size_t count) { m_pairs.reserve(count); }

  iterator find(std::string_view key) {
    const auto found = LowerBound(key);
    return found != m_pairs.end() && found->first == key ? found : m_pairs.end();
  }
  const_iterator find(std::string_view key) const {
    return const_cast<CParameterMap*>(this)->find(key);
  }
  bool contains(std::string_view key) const { return find(key) != end(); }

  // Sets the value of `key`, adding it in order when absent.
  template <class Key, class Value>
  std::pair<iterator, bool> insert_or_assign(Key&& key, Value&& value) {
    const std::string_view name(key);
    if (m_pairs.empty() || std::string_view(m_pairs.back().first) < name) {
      m_pairs.emplace_back(std::string(std::forward<Key>(key)),
                           std::string(std::forward<Value>(value)));
      return {m_pairs.end() - 1, true};
    }
    const auto found = LowerBound(name);
    if (found != m_pairs.end() && found->first == name) {
      found->second = std::forward<Value>(value);
      return {found, false};
    }
    return {m_pairs.emplace(found, std::string(std::forward<Key>(key)),
                            std::string(std::forward<Value>(value))),
            true};
  }
  // Adds `key` when absent; an existing value is kept.
  template <class Key, class Value>
  std::pair<iterator, bool> emplace(Key&& key, Value&& value) {
    const auto found = find(std::string_view(key));
    if (found != m_pairs.end()) return {found, false};
    return insert_or_assign(std::forward<Key>(key), std::forward<Value>(value));
  }
  // As std::map::insert: adds the pair when its key is absent.
  std::pair<iterator, bool> insert(const value_type& pair) { return emplace(pair.first, pair.second); }
  iterator erase(const_iterator at) { return m_pairs.erase(at); }

  bool operator==(const CParameterMap& other) const = default;

 private:
  iterator LowerBound(std::string_view key) {
    return std::lower_bound(m_pairs.begin(), m_pairs.end(), key,
                            [](const value_type& pair, std::string_view name) {
                              return std::string_view(pair.first) < name;
                            });
  }

  Storage m_pairs;
};

}  // namespace velmora
