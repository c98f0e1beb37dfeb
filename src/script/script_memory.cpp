#include "script/script_memory.h"

#include <algorithm>
#include <cstdint>

namespace velmora {
namespace {

// From this many expected bytes on, a script takes its memory in regions of
// whole large pages.
constexpr size_t kLargeScript = size_t{1} << 20;
constexpr size_t kLargePage = size_t{2} << 20;
constexpr size_t kAlignment = 64;

size_t RoundUp(size_t value, size_t step) { return (value + step - 1) / step * step; }

}  // namespace

CScriptMemory::CScriptMemory(size_t expected) {
  if (expected >= kLargeScript) m_region = RoundUp(expected, kLargePage);
}

void* CScriptMemory::Allocate(size_t bytes, size_t alignment) {
  if (m_region == 0) return m_arena.Allocate(bytes, alignment);
  auto at = reinterpret_cast<uintptr_t>(m_next);
  at = (at + alignment - 1) & ~(uintptr_t{alignment} - 1);
  if (m_next == nullptr || at + bytes > reinterpret_cast<uintptr_t>(m_end)) {
    // A region of whole large pages (the arena adds the alignment to what
    // it is asked); past the first, a quarter of the estimate each.
    const size_t size = RoundUp(std::max(m_region, bytes + kAlignment), kLargePage);
    m_next = static_cast<char*>(m_arena.Allocate(size - kAlignment, kAlignment));
    m_end = m_next + (size - kAlignment);
    m_region = std::max(kLargePage, m_region / 4);
    at = reinterpret_cast<uintptr_t>(m_next);
    at = (at + alignment - 1) & ~(uintptr_t{alignment} - 1);
  }
  m_next = reinterpret_cast<char*>(at + bytes);
  return reinterpret_cast<void*>(at);
}

}  // namespace velmora
