// Feeds arbitrary bytes to the pack index reader as a pack file: it must
// answer with an index or a rejection, never crash, hang or allocate what a
// damaged count claims.
#include "storage/pack_index.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::CMemoryPackSource source(data, size);
  std::string error;
  velmora::CPackFile::PackFileInfoPtr index = velmora::ReadPackIndex(source, "fuzz.pfs", &error);
  if (index) {
    for (const auto& [name, info] : index->m_entries) {
      // Every accepted entry lies inside the input.
      if (info.m_offset < 0 || info.m_size < 0 ||
          static_cast<size_t>(info.m_offset) + static_cast<size_t>(info.m_size) > size) {
        __builtin_trap();
      }
    }
  }
  return 0;
}
