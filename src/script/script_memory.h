#pragma once
// CScriptMemory: the memory of one parsed script: its blocks, their
// parameter pairs, the block list and the label table. It is carved from a
// memory arena; a large script takes it in a few regions sized from the
// script's length up front, so that its memory comes in large pages instead
// of many small ones (each first touch of a small page costs a fault, and a
// script of megabytes would take thousands). Freed all at once when the last
// holder lets go.
//
// TScriptAllocator: a standard allocator over a script's memory, or over the
// heap when it has none. Copies of containers take the heap; a container
// moved (or move-assigned) takes its script memory along and keeps it alive.

#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "storage/memory_arena.h"

namespace velmora {

class CScriptMemory {
 public:
  // `expected` is about how many bytes the script will take.
  explicit CScriptMemory(size_t expected = 0);
  CScriptMemory(const CScriptMemory&) = delete;
  CScriptMemory& operator=(const CScriptMemory&) = delete;

  // `bytes` with the given alignment (a power of two, at most 64).
  void* Allocate(size_t bytes, size_t alignment);

 private:
  CMemoryArena m_arena;
  char* m_next = nullptr;
  char* m_end = nullptr;
  // The size of the next region taken for a large script; 0 for a small one,
  // whose memory comes from the arena's own growing regions.
  size_t m_region = 0;
};

template <class T>
class TScriptAllocator {
 public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  TScriptAllocator() noexcept = default;
  explicit TScriptAllocator(std::shared_ptr<CScriptMemory> memory) noexcept
      : m_memory(std::move(memory)) {}
  template <class U>
  TScriptAllocator(const TScriptAllocator<U>& other) noexcept : m_memory(other.GetMemory()) {}

  T* allocate(size_t count) {
    if (!m_memory) return std::allocator<T>().allocate(count);
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(m_memory->Allocate(count * sizeof(T), alignof(T)));
  }
  void deallocate(T* pointer, size_t count) noexcept {
    if (!m_memory) std::allocator<T>().deallocate(pointer, count);
  }
  TScriptAllocator select_on_container_copy_construction() const { return TScriptAllocator(); }

  const std::shared_ptr<CScriptMemory>& GetMemory() const noexcept { return m_memory; }
  template <class U>
  bool operator==(const TScriptAllocator<U>& other) const noexcept {
    return m_memory == other.GetMemory();
  }

 private:
  std::shared_ptr<CScriptMemory> m_memory;
};

}  // namespace velmora
