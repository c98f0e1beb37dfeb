#pragma once
// CBinaryStream: a byte stream written in chunks and read from one CMemory.
// Writing appends chunks that grow geometrically; GetMemory joins them into
// one block, which is then the block reads address. Reads are all or nothing:
// a read past the end copies nothing and leaves the position unchanged.
// Multi-byte values are little-endian (the serializer builds on this).

#include <cstdint>
#include <memory>
#include <vector>

#include "storage/memory.h"

namespace velmora {

class CBinaryStream {
 public:
  static constexpr int32_t kDefaultChunkSize = 1024;

  explicit CBinaryStream(int32_t chunk_size = kDefaultChunkSize);

  void Write(const void* bytes, int32_t length);
  // Joins every chunk written so far into one block, keeps it as the memory
  // to read and returns it; null when nothing was written.
  MemoryPtr GetMemory();
  // Drops all chunks and reads from `memory` from position 0.
  void Attach(MemoryPtr memory);
  // Copies `length` bytes when that many remain; returns false (copying
  // nothing) otherwise.
  bool Read(void* bytes, int32_t length);

  int32_t GetPosition() const { return m_position; }
  // Moves the read position; false when outside the attached memory.
  bool SetPosition(int32_t position);
  // Bytes in the attached memory (0 when none).
  int32_t GetReadLength() const { return m_memory ? m_memory->GetLength() : 0; }
  const std::vector<MemoryPtr>& GetChunks() const { return m_chunks; }
  const MemoryPtr& GetAttachedMemory() const { return m_memory; }

 private:
  std::vector<MemoryPtr> m_chunks;
  MemoryPtr m_memory;
  int32_t m_chunk_size;
  int32_t m_position = 0;
  int32_t m_used = 0;
  int32_t m_free = 0;
};

}  // namespace velmora
