/*
 * Writes append to a list of chunks, and GetMemory copies them into one block that reads then use.
 * A new chunk opens only when the last one is full; it holds at least double the last chunk's used
 * bytes, the bytes still to write, and the chunk size. Attach instead makes a given block the read
 * source and clears all write state. Reads and SetPosition touch only the attached block, never
 * the chunks.
 */
#include "storage/binary_stream.h"

#include <algorithm>
#include <cstring>

namespace velmora {

CBinaryStream::CBinaryStream(int32_t chunk_size) : m_chunk_size(std::max(chunk_size, 1)) {}

void CBinaryStream::Write(const void* bytes, int32_t length) {
  const auto* src = static_cast<const uint8_t*>(bytes);
  while (length > 0) {
    if (m_free == 0) {
      // With chunk size 1024: writing 100 bytes opens a 1024-byte chunk (924 free); a following
      // 2000-byte write fills those 924, then opens max(2048, 1076, 1024) = 2048.
      int32_t size = std::max({m_used * 2, length, m_chunk_size});
      m_chunks.push_back(std::make_shared<CMemory>(size));
      m_used = 0;
      m_free = size;
    }
    int32_t n = std::min(length, m_free);
    std::memcpy(m_chunks.back()->GetData() + m_used, src, static_cast<size_t>(n));
    src += n;
    length -= n;
    m_used += n;
    m_free -= n;
    m_position += n;
  }
}

MemoryPtr CBinaryStream::GetMemory() {
  if (m_chunks.empty()) return nullptr;
  // Close the last chunk at its used length.
  const MemoryPtr& last = m_chunks.back();
  m_chunks.back() = std::make_shared<CMemory>(last->GetBuffer(), last->GetOffset(), m_used);
  // The last chunk now ends at m_used, so the next Write must open a fresh chunk.
  m_free = 0;
  int64_t total = 0;
  for (const MemoryPtr& chunk : m_chunks) total += chunk->GetLength();
  auto joined = std::make_shared<CMemory>(static_cast<int32_t>(total));
  uint8_t* dst = joined->GetData();
  for (const MemoryPtr& chunk : m_chunks) {
    std::memcpy(dst, chunk->GetData(), static_cast<size_t>(chunk->GetLength()));
    dst += chunk->GetLength();
  }
  // The position stays where writing ended, so SetPosition(0) is needed before reading back.
  m_memory = joined;
  return m_memory;
}

void CBinaryStream::Attach(MemoryPtr memory) {
  m_chunks.clear();
  m_memory = std::move(memory);
  m_position = 0;
  m_used = 0;
  m_free = 0;
}

bool CBinaryStream::Read(void* bytes, int32_t length) {
  if (length < 0 || !m_memory) return false;
  // Summed in 64 bits so position plus length cannot overflow; with 12 bytes and position 10, a
  // 4-byte read fails.
  if (static_cast<int64_t>(m_memory->GetLength()) < static_cast<int64_t>(m_position) + length) {
    return false;
  }
  if (length > 0) {
    std::memcpy(bytes, m_memory->GetData() + m_position, static_cast<size_t>(length));
  }
  m_position += length;
  return true;
}

bool CBinaryStream::SetPosition(int32_t position) {
  if (position < 0 || position > GetReadLength()) return false;
  m_position = position;
  return true;
}

}  // namespace velmora
