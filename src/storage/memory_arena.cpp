/*
 * Implements the arena as a bump pointer. Allocate advances m_next through the current region.
 * When an aligned request does not fit, it calls NewRegion, which opens a fresh region and leaves
 * the rest of the old one unused. Regions are freed only in the destructor.
 */
#include "storage/memory_arena.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace velmora {
namespace {

constexpr size_t kLargePage = size_t{2} << 20;
// From this many expected bytes on, the first region is sized to hold them.
constexpr size_t kLargeExpected = size_t{1} << 20;
constexpr size_t kLargestRegion = size_t{16} << 20;

// Example: RoundUp(3000000, 2 MiB) gives 4194304.
size_t RoundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }

}  // namespace

CMemoryArena::CMemoryArena(size_t expected) {
  // Example: 3,000,000 expected bytes give a 4 MiB first region; below 1 MiB the default 16 KiB
  // first region stands.
  if (expected >= kLargeExpected) m_next_region = RoundUp(expected, kLargePage);
}

CMemoryArena::~CMemoryArena() {
  // A single free serves regions from both malloc and aligned_alloc.
  for (const auto& [base, size] : m_regions) std::free(base);
}

void* CMemoryArena::Allocate(size_t bytes, size_t alignment) {
  auto at = reinterpret_cast<uintptr_t>(m_next);
  // Rounds up to the alignment, which must be a power of two: address 0x1003 with alignment 8
  // becomes 0x1008.
  at = (at + alignment - 1) & ~(uintptr_t{alignment} - 1);
  if (m_next == nullptr || at + bytes > reinterpret_cast<uintptr_t>(m_end)) {
    // The extra alignment bytes make sure the request still fits once the new region's base is
    // aligned up.
    NewRegion(bytes + alignment);
    at = reinterpret_cast<uintptr_t>(m_next);
    at = (at + alignment - 1) & ~(uintptr_t{alignment} - 1);
  }
  m_next = reinterpret_cast<char*>(at + bytes);
  return reinterpret_cast<void*>(at);
}

void CMemoryArena::NewRegion(size_t at_least) {
  size_t size = std::max(m_next_region, at_least);
  const bool large = size >= kLargePage;
  void* base = nullptr;
  if (large) {
    // aligned_alloc needs a size that is a multiple of the alignment, hence the rounding to 2 MiB.
    size = RoundUp(size, kLargePage);
    base = std::aligned_alloc(kLargePage, size);
    // Large pages where the system offers them on request; a hint only.
    if (base) madvise(base, size, MADV_HUGEPAGE);
  } else {
    base = std::malloc(size);
  }
  if (!base) throw std::bad_alloc();
  m_regions.emplace_back(base, size);
  m_reserved += size;
  m_next = static_cast<char*>(base);
  m_end = m_next + size;
  // The next region doubles up to 16 MiB whatever size this one took, so an oversized request does
  // not raise later region sizes.
  m_next_region = std::min(m_next_region * 2, kLargestRegion);
}

}  // namespace velmora
