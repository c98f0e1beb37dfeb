// Feeds arbitrary bytes to the PSD reader: the merged image and the layers.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "graphics/psd_loader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::CSurface surface;
  velmora::CPsdLoader().Decode(surface, data, size, nullptr);
  int32_t width = 0;
  int32_t height = 0;
  std::vector<velmora::CPsdLayer> layers;
  velmora::CPsdLoader::LoadLayers(data, size, width, height, layers, nullptr);
  return 0;
}
