#pragma once
// CPng: PNG files through libpng. Reading converts every colour type to the
// surface formats (grey to 0, RGB and opaque palettes to 1, alpha to 2; 16-bit
// samples reduced to 8 bits); writing makes 8-bit RGB, RGBA or grey files
// with uncompressed tEXt comments. ReadComments walks the chunks itself.

#include <map>
#include <string>
#include <string_view>

#include "graphics/image_loader.h"

namespace velmora {

class CPng final : public IImageLoader {
 public:
  using Comments = std::map<std::string, std::string>;

  void GetExtensions(std::vector<std::string>& extensions) const override;
  bool Load(ISurface& surface, CFile& file, std::string* error) override;
  bool Decode(ISurface& surface, const uint8_t* data, size_t size, std::string* error) override;

  // The tEXt chunks (keyword -> text) of a PNG file. True on failure: a
  // wrong signature or a chunk that runs past the end.
  static bool ReadComments(CFile& file, Comments& comments);
  static bool ReadComments(const uint8_t* data, size_t size, Comments& comments);

  // Encodes a surface of format 0, 1 or 2 as PNG into `out` (replacing its
  // contents). True on failure (no pixels, unknown format).
  static bool Save(const ISurface& surface, std::vector<uint8_t>& out,
                   const Comments& comments = {});
  // Encodes and writes to a file of the local file system (a name in the
  // given encoding) through a temporary file renamed into place. True on
  // failure.
  static bool SaveFile(const ISurface& surface, std::string_view path, int32_t encoding,
                       const Comments& comments = {});
};

}  // namespace velmora
