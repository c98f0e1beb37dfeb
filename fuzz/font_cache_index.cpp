// Feeds arbitrary bytes to the glyph cache index reader: it must accept a
// well-formed index (which encodes back to the same length) or refuse it,
// never read past the end or allocate what a damaged count claims.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fonts/font_cache_folder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<velmora::CFontCacheEntry> entries;
  if (velmora::DecodeFontCacheIndex(data, size, entries)) {
    if (!entries.empty()) __builtin_trap();
    return 0;
  }
  std::vector<uint8_t> again;
  velmora::EncodeFontCacheIndex(entries, again);
  if (again.size() != size) __builtin_trap();
  return 0;
}
