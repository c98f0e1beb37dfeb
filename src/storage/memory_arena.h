#pragma once
// CMemoryArena: memory handed out in order from a few large regions and freed
// all at once when the arena goes. For data made in one go and released
// together, such as the blocks of one parsed script: hundreds of thousands
// of small objects cost a handful of allocations. Regions start small (a
// short script stays small) and grow; regions of 2 MiB and more are aligned
// and marked for the system's large pages where it has them, so that filling
// them takes one page fault per 2 MiB instead of one per 4 KiB. An arena
// told how much it will hold (a script of megabytes) takes that much in its
// first region, in large pages from the start.
//
// Not thread-safe: one thread allocates; any thread may destroy it.

#include <cstddef>
#include <cstdint>
#include <new>
#include <type_traits>
#include <memory>
#include <utility>
#include <vector>

namespace velmora {

class CMemoryArena {
 public:
  // `expected`: about how many bytes the arena will hold (0: unknown).
  explicit CMemoryArena(size_t expected = 0);
  ~CMemoryArena();
  CMemoryArena(const CMemoryArena&) = delete;
  CMemoryArena& operator=(const CMemoryArena&) = delete;

  // `bytes` with the given alignment (a power of two, at most 64).
  void* Allocate(size_t bytes, size_t alignment);
  // Bytes taken from the system so far.
  size_t GetReserved() const { return m_reserved; }

 private:
  void NewRegion(size_t at_least);

  std::vector<std::pair<void*, size_t>> m_regions;
  char* m_next = nullptr;
  char* m_end = nullptr;
  size_t m_next_region = 16384;
  size_t m_reserved = 0;
};

// A standard allocator over a shared arena, or over the heap when it has
// none. Containers that copy take the heap (so a copy never ties itself to
// the arena); one that is moved or move-assigned takes the arena along and
// keeps it alive through its share.
template <class T>
class TArenaAllocator {
 public:
  using value_type = T;
  using propagate_on_container_copy_assignment = std::false_type;
  using propagate_on_container_move_assignment = std::true_type;
  using propagate_on_container_swap = std::true_type;
  using is_always_equal = std::false_type;

  TArenaAllocator() noexcept = default;
  explicit TArenaAllocator(std::shared_ptr<CMemoryArena> arena) noexcept
      : m_arena(std::move(arena)) {}
  template <class U>
  TArenaAllocator(const TArenaAllocator<U>& other) noexcept : m_arena(other.GetArena()) {}

  T* allocate(size_t count) {
    if (!m_arena) return std::allocator<T>().allocate(count);
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(m_arena->Allocate(count * sizeof(T), alignof(T)));
  }
  void deallocate(T* pointer, size_t count) noexcept {
    if (!m_arena) std::allocator<T>().deallocate(pointer, count);
  }
  TArenaAllocator select_on_container_copy_construction() const { return TArenaAllocator(); }

  const std::shared_ptr<CMemoryArena>& GetArena() const noexcept { return m_arena; }
  template <class U>
  bool operator==(const TArenaAllocator<U>& other) const noexcept {
    return m_arena == other.GetArena();
  }

 private:
  std::shared_ptr<CMemoryArena> m_arena;
};

}  // namespace velmora
