/*
 * Keeps a sorted array of name/value pairs whose storage is either owned heap memory or borrowed
 * arena memory, told apart by the top bit of the capacity. Lookups binary-search in byte order,
 * and inserts append or rotate into place, moving to the heap when room runs out. Copies always
 * land on exact-size heap storage, and moves steal owned storage but copy borrowed pairs out, so
 * only Adopt keeps a borrowed buffer. Release is where pairs are destroyed and owned memory is
 * freed.
 */
#include "script/parameter_map.h"

#include <algorithm>
#include <memory>
#include <new>
#include <stdexcept>

namespace velmora {
namespace {

using Pair = CParameterMap::value_type;

Pair* AllocatePairs(size_t count) {
  // Counts from 0x80000000 up are refused because that bit of the capacity marks borrowed storage.
  if (count >= 0x80000000u) throw std::length_error("parameter map too large");
  return std::allocator<Pair>().allocate(count);
}

}  // namespace

CParameterMap::CParameterMap(TBorrow, void* storage, size_t capacity) {
  // No room or no storage gives an ordinary empty map, so its first insert allocates on the heap.
  if (capacity == 0 || storage == nullptr) return;
  if (capacity >= kBorrowed) throw std::length_error("parameter map too large");
  m_pairs = static_cast<Pair*>(storage);
  m_capacity = static_cast<uint32_t>(capacity) | kBorrowed;
}

CParameterMap::CParameterMap(std::initializer_list<value_type> pairs) {
  reserve(pairs.size());
  for (const value_type& pair : pairs) insert_or_assign(pair.first, pair.second);
}

CParameterMap::CParameterMap(const CParameterMap& other) {
  if (other.m_size == 0) return;
  m_pairs = AllocatePairs(other.m_size);
  m_capacity = other.m_size;
  try {
    for (const value_type& pair : other) {
      new (m_pairs + m_size) value_type(pair);
      ++m_size;
    }
  } catch (...) {
    // Destroys the pairs built so far and frees the buffer before rethrowing.
    Release();
    throw;
  }
}

CParameterMap::CParameterMap(CParameterMap&& other) noexcept { *this = std::move(other); }

CParameterMap& CParameterMap::operator=(const CParameterMap& other) {
  if (this != &other) {
    // The copy is made first, so a throwing copy leaves this map unchanged.
    CParameterMap copy(other);
    Release();
    Adopt(std::move(copy));
  }
  return *this;
}

CParameterMap& CParameterMap::operator=(CParameterMap&& other) noexcept {
  if (this == &other) return *this;
  Release();
  if (!other.IsBorrowed()) {
    Adopt(std::move(other));
    return *this;
  }
  // Borrowed storage stays with the arena's own holder.
  if (other.m_size != 0) {
    m_pairs = AllocatePairs(other.m_size);
    m_capacity = other.m_size;
    // Exact-size heap storage; the moved-from pairs are destroyed by other.Release, which leaves
    // the borrowed buffer itself untouched.
    for (value_type& pair : other) new (m_pairs + m_size++) value_type(std::move(pair));
  }
  other.Release();
  return *this;
}

CParameterMap::~CParameterMap() { Release(); }

void CParameterMap::Adopt(CParameterMap&& other) noexcept {
  if (this == &other) return;
  Release();
  m_pairs = std::exchange(other.m_pairs, nullptr);
  m_size = std::exchange(other.m_size, 0);
  m_capacity = std::exchange(other.m_capacity, 0);
}

void CParameterMap::Release() noexcept {
  std::destroy(begin(), end());
  if (m_pairs != nullptr && !IsBorrowed()) {
    std::allocator<value_type>().deallocate(m_pairs, m_capacity);
  }
  m_pairs = nullptr;
  m_size = 0;
  m_capacity = 0;
}

void CParameterMap::clear() {
  std::destroy(begin(), end());
  m_size = 0;
}

void CParameterMap::reserve(size_t count) {
  if (count > Capacity()) MoveToHeap(count);
}

void CParameterMap::MoveToHeap(size_t capacity) {
  value_type* pairs = AllocatePairs(capacity);
  for (size_t i = 0; i < m_size; ++i) {
    new (pairs + i) value_type(std::move(m_pairs[i]));
    m_pairs[i].~value_type();
  }
  if (m_pairs != nullptr && !IsBorrowed()) {
    std::allocator<value_type>().deallocate(m_pairs, m_capacity);
  }
  m_pairs = pairs;
  m_capacity = static_cast<uint32_t>(capacity);
}

CParameterMap::iterator CParameterMap::LowerBound(std::string_view key) {
  return std::lower_bound(begin(), end(), key, [](const value_type& pair, std::string_view name) {
    return std::string_view(pair.first) < name;
  });
}

CParameterMap::iterator CParameterMap::find(std::string_view key) {
  const iterator found = LowerBound(key);
  return found != end() && found->first == key ? found : end();
}

std::pair<CParameterMap::iterator, bool> CParameterMap::InsertNew(value_type&& pair) {
  const size_t at = static_cast<size_t>(LowerBound(pair.first) - begin());
  // The index is taken before growing, because it stays valid after the pairs move. Growth doubles
  // with a floor of 4: 0 becomes 4, 4 becomes 8, and a borrowed 3 becomes 6.
  if (m_size == Capacity()) MoveToHeap(std::max<size_t>(4, Capacity() * 2));
  new (m_pairs + m_size) value_type(std::move(pair));
  ++m_size;
  // The new pair is appended, then rotated into place: with size 4 and index 1, it lands at 1 and
  // the old pairs from 1 on shift up by one.
  std::rotate(begin() + at, end() - 1, end());
  return {begin() + at, true};
}

CParameterMap::iterator CParameterMap::erase(const_iterator at) {
  const auto index = static_cast<size_t>(at - begin());
  // Later pairs are shifted down by move assignment, and the moved-from last slot is then
  // destroyed.
  std::move(begin() + index + 1, end(), begin() + index);
  --m_size;
  m_pairs[m_size].~value_type();
  return begin() + index;
}

bool CParameterMap::operator==(const CParameterMap& other) const {
  return m_size == other.m_size && std::equal(begin(), end(), other.begin());
}

}  // namespace velmora
