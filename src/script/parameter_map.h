#pragma once
// CParameterMap: the parameters of a script block, an ordered map from name to
// value (byte strings) kept as one sorted array of pairs. Blocks hold few
// parameters, and a parsed script holds hundreds of thousands of blocks, so
// the map is small (a pointer and two counts) and a parsed block's pairs sit
// in its script's arena: no allocation per block or per parameter.
//
// A map made over arena storage only borrows it; that is what the blocks of
// a script do, which live in the same arena. Copying such a map, moving it
// or growing it past its room puts the pairs on the heap, so a map that
// leaves its block never points into an arena that may go first.
// Iteration is in ascending byte order of the names; each name occurs once.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>


namespace velmora {

class CParameterMap {
 public:
  using value_type = std::pair<std::string, std::string>;
  using iterator = value_type*;
  using const_iterator = const value_type*;

  CParameterMap() noexcept = default;
  // An empty map over `storage`, room for `capacity` pairs that it borrows
  // (never frees).
  struct TBorrow {};
  CParameterMap(TBorrow, void* storage, size_t capacity);
  CParameterMap(std::initializer_list<value_type> pairs);
  CParameterMap(const CParameterMap& other);
  CParameterMap(CParameterMap&& other) noexcept;
  CParameterMap& operator=(const CParameterMap& other);
  CParameterMap& operator=(CParameterMap&& other) noexcept;
  ~CParameterMap();

  // Takes over `other`'s pairs and storage as they are, borrowed or not: for
  // a map that lives in the arena its storage came from.
  void Adopt(CParameterMap&& other) noexcept;

  iterator begin() { return m_pairs; }
  iterator end() { return m_pairs + m_size; }
  const_iterator begin() const { return m_pairs; }
  const_iterator end() const { return m_pairs + m_size; }
  size_t size() const { return m_size; }
  bool empty() const { return m_size == 0; }
  void clear();
  void reserve(size_t count);

  iterator find(std::string_view key);
  const_iterator find(std::string_view key) const {
    return const_cast<CParameterMap*>(this)->find(key);
  }
  bool contains(std::string_view key) const { return find(key) != end(); }

  // Sets the value of `key`, adding it in order when absent.
  template <class Key, class Value>
  std::pair<iterator, bool> insert_or_assign(Key&& key, Value&& value) {
    const std::string_view name(key);
    if (m_size == 0 || std::string_view(m_pairs[m_size - 1].first) < name) {
      if (m_size < Capacity()) {
        new (m_pairs + m_size) value_type(std::string(std::forward<Key>(key)),
                                          std::string(std::forward<Value>(value)));
        ++m_size;
        return {end() - 1, true};
      }
    } else {
      const iterator found = LowerBound(name);
      if (found != end() && found->first == name) {
        found->second = std::forward<Value>(value);
        return {found, false};
      }
    }
    // Made before the storage may move, as `key` or `value` may lie in it.
    return InsertNew(value_type(std::string(std::forward<Key>(key)),
                                std::string(std::forward<Value>(value))));
  }
  // Adds `key` when absent; an existing value is kept.
  template <class Key, class Value>
  std::pair<iterator, bool> emplace(Key&& key, Value&& value) {
    const auto found = find(std::string_view(key));
    if (found != end()) return {found, false};
    return insert_or_assign(std::forward<Key>(key), std::forward<Value>(value));
  }
  // As std::map::insert: adds the pair when its key is absent.
  std::pair<iterator, bool> insert(const value_type& pair) {
    return emplace(pair.first, pair.second);
  }
  iterator erase(const_iterator at);

  bool operator==(const CParameterMap& other) const;

 private:
  // The top bit of m_capacity: the storage is borrowed and never freed here.
  static constexpr uint32_t kBorrowed = 0x80000000u;

  size_t Capacity() const { return m_capacity & ~kBorrowed; }
  bool IsBorrowed() const { return (m_capacity & kBorrowed) != 0; }
  iterator LowerBound(std::string_view key);
  // Puts `pair` (whose key is absent) in order, growing the storage as needed.
  std::pair<iterator, bool> InsertNew(value_type&& pair);
  // Moves the pairs to heap storage of at least `capacity` pairs.
  void MoveToHeap(size_t capacity);
  void Release() noexcept;

  value_type* m_pairs = nullptr;
  uint32_t m_size = 0;
  uint32_t m_capacity = 0;
};

}  // namespace velmora
