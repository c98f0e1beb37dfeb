// Feeds arbitrary bytes to the PNG reader and the tEXt comment reader.
#include <cstddef>
#include <cstdint>

#include "graphics/png.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::CSurface surface;
  velmora::CPng().Decode(surface, data, size, nullptr);
  velmora::CPng::Comments comments;
  velmora::CPng::ReadComments(data, size, comments);
  return 0;
}
