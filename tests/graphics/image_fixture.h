#pragma once
// Small image files made in memory for the loader tests: PNG of any colour
// type and depth through libpng, JPEG through libjpeg, PSD by hand.

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::testing_images {

struct CPngSpec {
  int width = 0;
  int height = 0;
  int color_type = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  // Packed rows as libpng expects them (big-endian 16-bit samples).
  std::vector<uint8_t> rows;
  std::vector<png_color> palette;
  std::vector<uint8_t> alphas;  // tRNS for palettes
  bool interlaced = false;
  // Extra chunks written before IDAT as tEXt: keyword, text.
  std::vector<std::pair<std::string, std::string>> texts;
};

inline CPngSpec Spec(int width, int height, int color_type, int depth, std::vector<uint8_t> rows,
                     std::vector<png_color> palette = {}, std::vector<uint8_t> alphas = {}) {
  CPngSpec spec;
  spec.width = width;
  spec.height = height;
  spec.color_type = color_type;
  spec.depth = depth;
  spec.rows = std::move(rows);
  spec.palette = std::move(palette);
  spec.alphas = std::move(alphas);
  return spec;
}

inline void AppendBytes(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

inline std::vector<uint8_t> EncodePng(const CPngSpec& spec) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, spec.width, spec.height, spec.depth, spec.color_type,
               spec.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!spec.palette.empty()) {
    png_set_PLTE(png, info, spec.palette.data(), static_cast<int>(spec.palette.size()));
  }
  if (!spec.alphas.empty()) {
    png_set_tRNS(png, info, spec.alphas.data(), static_cast<int>(spec.alphas.size()), nullptr);
  }
  std::vector<png_text> texts;
  for (const auto& [key, text] : spec.texts) {
    png_text t{};
    t.compression = PNG_TEXT_COMPRESSION_NONE;
    t.key = const_cast<char*>(key.c_str());
    t.text = const_cast<char*>(text.c_str());
    texts.push_back(t);
  }
  if (!texts.empty()) png_set_text(png, info, texts.data(), static_cast<int>(texts.size()));
  // Palette index checks are for readers; the tests write bad indexes on purpose.
  png_set_check_for_invalid_index(png, 0);
  png_write_info(png, info);
  const size_t row_bytes = spec.rows.size() / static_cast<size_t>(spec.height);
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < spec.height; ++y) {
      png_write_row(png, spec.rows.data() + static_cast<size_t>(y) * row_bytes);
    }
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace velmora::testing_images
