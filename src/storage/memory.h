#pragma once
// CMemory: a view (offset, length) of a reference-counted byte buffer. Copies
// share the buffer; the buffer is freed with its last holder. A CMemory is
// itself usually held through a std::shared_ptr.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace velmora {

class CMemory {
 public:
  using Buffer = std::vector<uint8_t>;

  // A fresh zero-filled buffer of `length` bytes.
  explicit CMemory(int32_t length);
  // A view of an existing shared buffer; offset and length are clamped to it.
  CMemory(std::shared_ptr<Buffer> buffer, int32_t offset, int32_t length);
  // A fresh buffer holding a copy of the given bytes.
  CMemory(const void* bytes, int32_t length);

  uint8_t* GetData() { return m_buffer->data() + m_offset; }
  const uint8_t* GetData() const { return m_buffer->data() + m_offset; }
  int32_t GetLength() const { return m_length; }
  int32_t GetOffset() const { return m_offset; }
  const std::shared_ptr<Buffer>& GetBuffer() const { return m_buffer; }

 private:
  std::shared_ptr<Buffer> m_buffer;
  int32_t m_offset = 0;
  int32_t m_length = 0;
};

using MemoryPtr = std::shared_ptr<CMemory>;

}  // namespace velmora
