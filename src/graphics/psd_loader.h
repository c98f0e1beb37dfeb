#pragma once
// CPsdLoader: the subset of Photoshop files the engine reads: 8-bit RGB with
// three or four channels, raw or PackBits-coded. Load reads the merged image;
// LoadLayers reads every layer with its position, blend mode and opacity.
// Four-channel pictures were matted against white when saved; the loader
// restores their colours.

#include <memory>

#include "graphics/image_loader.h"

namespace velmora {

// One layer of a PSD file.
struct CPsdLayer {
  std::string name;
  int32_t left = 0;
  int32_t top = 0;
  // Layer mode: 0 normal, 2 multiply, 4 screen.
  int32_t mode = 0;
  // Opacity 0.0-1.0.
  double alpha = 1.0;
  // The pixels; null for an empty layer.
  std::shared_ptr<CSurface> surface;
};

class CPsdLoader final : public IImageLoader {
 public:
  void GetExtensions(std::vector<std::string>& extensions) const override;
  bool Load(ISurface& surface, CFile& file, std::string* error) override;
  bool Decode(ISurface& surface, const uint8_t* data, size_t size, std::string* error) override;

  // Reads the document size and the layers. True on failure, also when the
  // layers together hold more pixels than one surface may.
  static bool LoadLayers(const uint8_t* data, size_t size, int32_t& width, int32_t& height,
                         std::vector<CPsdLayer>& layers, std::string* error);
  static bool LoadLayers(CFile& file, int32_t& width, int32_t& height,
                         std::vector<CPsdLayer>& layers, std::string* error);
};

}  // namespace velmora
