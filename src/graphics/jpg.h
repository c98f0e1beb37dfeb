#pragma once
// CJpg: JPEG files through libjpeg-turbo. A three-component image becomes a
// format-1 surface, a one-component image a format-0 surface. Decode also
// takes an optional second, greyscale JPEG of the same size whose samples
// become the alpha bytes of a format-2 surface (the colour and alpha pair of
// the frame-based video format). The decoder's working memory is limited
// (progressive files keep the whole image's coefficients): a file that
// needs more is refused before its surface is allocated.

#include "graphics/image_loader.h"

namespace velmora {

class CJpg final : public IImageLoader {
 public:
  void GetExtensions(std::vector<std::string>& extensions) const override;
  bool Load(ISurface& surface, CFile& file, std::string* error) override;
  bool Decode(ISurface& surface, const uint8_t* data, size_t size, std::string* error) override;
  // With alpha data (may be null). True on failure.
  bool Decode(ISurface& surface, const uint8_t* data, size_t size, const uint8_t* alpha_data,
              size_t alpha_size, std::string* error);
};

}  // namespace velmora
