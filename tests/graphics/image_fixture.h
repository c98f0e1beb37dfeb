/*
 * Builds encoded image files entirely in memory and returns each as a fresh byte vector, with no
 * state kept between calls. EncodePng passes a CPngPicture, usually made by Picture, through
 * libpng; a write callback appends the output to a vector. EncodeJpeg drives libjpeg's memory
 * destination. The PSD helpers write big-endian fields by hand. PsdHeader lays down the common
 * header, and RawPsd, RlePsd and LayeredPsd append the layer section and the merged image after
 * it.
 */
#pragma once
// Small image files made in memory for the loader tests: PNG of any colour
// type and depth through libpng, JPEG through libjpeg, PSD by hand.

#include <png.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstdint>
#include <string>
#include <vector>

namespace velmora::testing_images {

// A PNG to encode: EncodePng takes the row length as rows.size() / height, so rows must hold
// height rows of equal length. depth and color_type go to IHDR as given.
struct CPngPicture {
  int width = 0;
  int height = 0;
  int color_type = PNG_COLOR_TYPE_RGB;
  int depth = 8;
  // Packed rows as libpng expects them (big-endian 16-bit samples).
  std::vector<uint8_t> rows;
  // Written as PLTE only when non-empty; alphas likewise becomes tRNS only when non-empty.
  std::vector<png_color> palette;
  std::vector<uint8_t> alphas;  // tRNS for palettes
  // With Adam7, EncodePng writes every row once per pass.
  bool interlaced = false;
  // Extra chunks written before IDAT as tEXt: keyword, text.
  std::vector<std::pair<std::string, std::string>> texts;
};

// Fills the image fields only; interlaced and texts keep their defaults and are set on the result
// afterwards, as the fuzz seeds do.
inline CPngPicture Picture(int width, int height, int color_type, int depth, std::vector<uint8_t> rows,
                     std::vector<png_color> palette = {}, std::vector<uint8_t> alphas = {}) {
  CPngPicture picture;
  picture.width = width;
  picture.height = height;
  picture.color_type = color_type;
  picture.depth = depth;
  picture.rows = std::move(rows);
  picture.palette = std::move(palette);
  picture.alphas = std::move(alphas);
  return picture;
}

// libpng write callback: png_get_io_ptr returns the vector EncodePng registered with
// png_set_write_fn, so each piece of output is appended in order.
inline void AppendBytes(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

inline std::vector<uint8_t> EncodePng(const CPngPicture& picture) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &out, AppendBytes, nullptr);
  png_set_IHDR(png, info, picture.width, picture.height, picture.depth, picture.color_type,
               picture.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!picture.palette.empty()) {
    png_set_PLTE(png, info, picture.palette.data(), static_cast<int>(picture.palette.size()));
  }
  if (!picture.alphas.empty()) {
    png_set_tRNS(png, info, picture.alphas.data(), static_cast<int>(picture.alphas.size()), nullptr);
  }
  // The const_cast is needed because png_text's key and text fields are non-const char pointers;
  // the strings come straight from picture.texts.
  std::vector<png_text> texts;
  for (const auto& [key, text] : picture.texts) {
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
  // Example: a 3 x 2 RGB picture of 18 bytes gives 9 bytes a row.
  const size_t row_bytes = picture.rows.size() / static_cast<size_t>(picture.height);
  // Returns 7 for Adam7 and 1 otherwise; each pass is given the full rows, and libpng picks out
  // the pixels that pass needs.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < picture.height; ++y) {
      png_write_row(png, picture.rows.data() + static_cast<size_t>(y) * row_bytes);
    }
  }
  // Writes the closing chunks; the structs are destroyed only afterwards, when out holds the
  // complete file.
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

// A baseline (or progressive) JPEG of `components` (1 or 3) interleaved
// samples per pixel.
inline std::vector<uint8_t> EncodeJpeg(int width, int height, int components,
                                       const std::vector<uint8_t>& samples, int quality = 100,
                                       bool progressive = false) {
  jpeg_compress_struct jpeg{};
  jpeg_error_mgr error{};
  // The standard error manager ends the process on a libjpeg error, since no recovery point is set
  // here.
  jpeg.err = jpeg_std_error(&error);
  jpeg_create_compress(&jpeg);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // libjpeg allocates buffer and sets size; both are complete only after jpeg_finish_compress.
  jpeg_mem_dest(&jpeg, &buffer, &size);
  jpeg.image_width = static_cast<JDIMENSION>(width);
  jpeg.image_height = static_cast<JDIMENSION>(height);
  jpeg.input_components = components;
  // Any component count other than 3 is declared greyscale.
  jpeg.in_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  // jpeg_set_defaults needs in_color_space already set, and the quality and progression calls must
  // come after it.
  jpeg_set_defaults(&jpeg);
  jpeg_set_quality(&jpeg, quality, TRUE);
  if (progressive) jpeg_simple_progression(&jpeg);
  jpeg_start_compress(&jpeg, TRUE);
  while (jpeg.next_scanline < jpeg.image_height) {
    // samples holds rows of width * components bytes; for example, row 2 of a 16-wide RGB image
    // starts at byte 96.
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + jpeg.next_scanline * width * components);
    jpeg_write_scanlines(&jpeg, &row, 1);
  }
  jpeg_finish_compress(&jpeg);
  // Copied out before the buffer that jpeg_mem_dest allocated is released with free.
  std::vector<uint8_t> out(buffer, buffer + size);
  jpeg_destroy_compress(&jpeg);
  free(buffer);
  return out;
}

// PSD building blocks (big-endian).
inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
  // Only the low 16 bits of v are kept, high byte first.
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  // High half first, so 0x00001F40 becomes 00 00 1F 40.
  Put16(out, v >> 16);
  Put16(out, v & 0xFFFF);
}
inline void PutBytes(std::vector<uint8_t>& out, const std::string& s) {
  out.insert(out.end(), s.begin(), s.end());
}
// Fields in order: signature, version 1, six reserved zeros, channel count, height before width,
// depth 8 and colour mode 3. These take 26 bytes; two zero section lengths bring the total to 34.
inline std::vector<uint8_t> PsdHeader(int channels, int width, int height) {
  std::vector<uint8_t> out;
  PutBytes(out, "8BPS");
  Put16(out, 1);
  out.insert(out.end(), 6, 0);
  Put16(out, static_cast<uint32_t>(channels));
  Put32(out, static_cast<uint32_t>(height));
  Put32(out, static_cast<uint32_t>(width));
  Put16(out, 8);
  Put16(out, 3);
  Put32(out, 0);  // colour mode data
  Put32(out, 0);  // image resources
  return out;
}
// The merged image with raw planes (channel after channel, row after row).
inline std::vector<uint8_t> RawPsd(int channels, int width, int height,
                                   const std::vector<uint8_t>& planes) {
  // Writes an empty layer and mask section, then compression 0 and the planes as given. A
  // well-formed file needs channels * width * height plane bytes.
  std::vector<uint8_t> out = PsdHeader(channels, width, height);
  Put32(out, 0);  // layer and mask information
  Put16(out, 0);
  out.insert(out.end(), planes.begin(), planes.end());
  return out;
}
// The merged image with PackBits rows: rows[channel * height + y] coded.
inline std::vector<uint8_t> RlePsd(int channels, int width, int height,
                                   const std::vector<std::vector<uint8_t>>& rows) {
  // Writes compression 1, then one 16-bit byte count per row in rows' order, then the coded rows
  // in that same order.
  std::vector<uint8_t> out = PsdHeader(channels, width, height);
  Put32(out, 0);
  Put16(out, 1);
  for (const auto& row : rows) Put16(out, static_cast<uint32_t>(row.size()));
  for (const auto& row : rows) out.insert(out.end(), row.begin(), row.end());
  return out;
}

struct CPsdLayerSpec {
  std::string name;
  int top = 0, left = 0, width = 0, height = 0;
  std::string blend = "norm";
  int opacity = 255;
  // (channel id, raw plane of width x height bytes)
  std::vector<std::pair<int, std::vector<uint8_t>>> channels;
};

inline std::vector<uint8_t> LayeredPsd(int width, int height, const std::vector<CPsdLayerSpec>& layers) {
  std::vector<uint8_t> info;
  Put16(info, static_cast<uint32_t>(layers.size()));
  for (const auto& layer : layers) {
    // Bounds as top, left, bottom, right; a 0 x 0 layer gives equal pairs.
    Put32(info, static_cast<uint32_t>(layer.top));
    Put32(info, static_cast<uint32_t>(layer.left));
    Put32(info, static_cast<uint32_t>(layer.top + layer.height));
    Put32(info, static_cast<uint32_t>(layer.left + layer.width));
    Put16(info, static_cast<uint32_t>(layer.channels.size()));
    for (const auto& [id, plane] : layer.channels) {
      // Negative ids become 16-bit two's complement: -1 is 0xFFFF and -2 is 0xFFFE.
      Put16(info, static_cast<uint32_t>(id) & 0xFFFF);
      // The length includes the 2-byte compression field that is written with the plane further
      // down.
      Put32(info, static_cast<uint32_t>(plane.size() + 2));
    }
    PutBytes(info, "8BIM");
    // Written byte for byte, so four-byte keys such as "mul " keep their trailing space.
    PutBytes(info, layer.blend);
    info.push_back(static_cast<uint8_t>(layer.opacity));
    // Clipping, flags and filler bytes, all zero.
    info.insert(info.end(), 3, 0);
    std::vector<uint8_t> extra;
    Put32(extra, 0);  // layer mask data
    Put32(extra, 0);  // blending ranges
    extra.push_back(static_cast<uint8_t>(layer.name.size()));
    PutBytes(extra, layer.name);
    // Pads the name and its length byte to a multiple of four: "back" takes 1 + 4 = 5 bytes plus 3
    // zeros, and "shade" takes 6 plus 2.
    extra.insert(extra.end(), (4 - (1 + layer.name.size()) % 4) % 4, 0);
    // One luni additional-information block with a 4-byte body of 0.
    PutBytes(extra, "8BIMluni");
    Put32(extra, 4);
    Put32(extra, 0);
    Put32(info, static_cast<uint32_t>(extra.size()));
    info.insert(info.end(), extra.begin(), extra.end());
  }
  for (const auto& layer : layers) {
    for (const auto& [id, plane] : layer.channels) {
      // Compression 0 before each plane, in the same layer and channel order as the records whose
      // lengths describe them.
      Put16(info, 0);
      info.insert(info.end(), plane.begin(), plane.end());
    }
  }
  std::vector<uint8_t> out = PsdHeader(3, width, height);
  // The section length also counts the 4-byte layer-info length field that follows.
  Put32(out, static_cast<uint32_t>(info.size() + 4));
  Put32(out, static_cast<uint32_t>(info.size()));
  out.insert(out.end(), info.begin(), info.end());
  // The merged image is compression 0 and three planes of 0x80, whatever channels the layers have.
  Put16(out, 0);
  out.insert(out.end(), static_cast<size_t>(3 * width * height), 0x80);
  return out;
}

}  // namespace velmora::testing_images
