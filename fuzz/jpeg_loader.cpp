// Feeds arbitrary bytes to the JPEG reader, alone and as a colour and alpha
// pair (the input split in two halves).
#include <cstddef>
#include <cstdint>

#include "graphics/jpg.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::CSurface surface;
  velmora::CJpg jpg;
  jpg.Decode(surface, data, size, nullptr);
  const size_t half = size / 2;
  jpg.Decode(surface, data, half, data + half, size - half, nullptr);
  return 0;
}
