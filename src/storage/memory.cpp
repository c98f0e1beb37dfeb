/*
 * Builds CMemory views over shared byte buffers. The length constructor allocates a zero-filled
 * buffer, and a negative length gives an empty one. The view constructor puts an empty buffer in
 * place of a null one and clamps offset and length into it. The copying constructor reuses the
 * length constructor, then copies.
 */
#include "storage/memory.h"

#include <algorithm>
#include <cstring>

namespace velmora {

CMemory::CMemory(int32_t length)
    : m_buffer(std::make_shared<Buffer>(static_cast<size_t>(std::max(length, 0)))),
      m_length(std::max(length, 0)) {}

CMemory::CMemory(std::shared_ptr<Buffer> buffer, int32_t offset, int32_t length)
    : m_buffer(buffer ? std::move(buffer) : std::make_shared<Buffer>()) {
  const int64_t size = static_cast<int64_t>(m_buffer->size());
  m_offset = static_cast<int32_t>(std::clamp<int64_t>(offset, 0, size));
  // Example: with a 10-byte buffer, offset 4 and length 100 give offset 4 and length 6, while
  // offset 20 gives offset 10 and length 0.
  m_length = static_cast<int32_t>(std::clamp<int64_t>(length, 0, size - m_offset));
}

CMemory::CMemory(const void* bytes, int32_t length) : CMemory(length) {
  if (m_length > 0) std::memcpy(m_buffer->data(), bytes, static_cast<size_t>(m_length));
}

}  // namespace velmora
