// Graphics benchmarks: image decoding through our loaders side by side with a
// plain libpng / libjpeg-turbo decode of the same bytes.

#include <benchmark/benchmark.h>
#include <png.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstring>
#include <vector>

#include "graphics/jpg.h"
#include "graphics/png.h"

namespace velmora {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A photo-like test picture: smooth gradients with some noise.
CSurface& Picture() {
  static CSurface surface;
  if (surface.GetWidth() == 0) {
    surface.Create(kWidth, kHeight, kFormatOpaque, 0);
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = surface.GetRow(y);
      for (int x = 0; x < kWidth; ++x) {
        seed = seed * 1103515245u + 12345u;
        const int noise = static_cast<int>((seed >> 16) & 15);
        row[x * 4 + 0] = static_cast<uint8_t>((x * 255 / kWidth + noise) & 0xFF);
        row[x * 4 + 1] = static_cast<uint8_t>((y * 255 / kHeight + noise) & 0xFF);
        row[x * 4 + 2] = static_cast<uint8_t>(((x + y) / 12 + noise) & 0xFF);
        row[x * 4 + 3] = 0xFF;
      }
    }
  }
  return surface;
}

const std::vector<uint8_t>& PngFile() {
  static std::vector<uint8_t> bytes;
  if (bytes.empty()) CPng::Save(Picture(), bytes);
  return bytes;
}

const std::vector<uint8_t>& JpegFile() {
  static std::vector<uint8_t> bytes;
  if (bytes.empty()) {
    jpeg_compress_struct jpeg{};
    jpeg_error_mgr error{};
    jpeg.err = jpeg_std_error(&error);
    jpeg_create_compress(&jpeg);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = kWidth;
    jpeg.image_height = kHeight;
    jpeg.input_components = 4;
    jpeg.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 90, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    while (jpeg.next_scanline < jpeg.image_height) {
      JSAMPROW row = Picture().GetRow(static_cast<int32_t>(jpeg.next_scanline));
      jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    bytes.assign(buffer, buffer + size);
    jpeg_destroy_compress(&jpeg);
    free(buffer);
  }
  return bytes;
}

void BM_PngLoader(benchmark::State& state) {
  const auto& file = PngFile();
  CPng png;
  for (auto _ : state) {
    CSurface surface;
    if (png.Decode(surface, file.data(), file.size(), nullptr)) state.SkipWithError("decode");
    benchmark::DoNotOptimize(surface.GetRow(0));
  }
}
BENCHMARK(BM_PngLoader)->Unit(benchmark::kMillisecond);

struct CMemoryReader {
  const uint8_t* data;
  size_t size;
  size_t at;
};

// libpng as a program would use it on its own: RGB rows into one buffer.
void BM_PngPlainLibpng(benchmark::State& state) {
  const auto& file = PngFile();
  for (auto _ : state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    CMemoryReader reader{file.data(), file.size(), 0};
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, size_t count) {
      auto* r = static_cast<CMemoryReader*>(png_get_io_ptr(p));
      if (count > r->size - r->at) png_error(p, "short");
      std::memcpy(out, r->data + r->at, count);
      r->at += count;
    });
    png_read_info(png, info);
    png_read_update_info(png, info);
    const size_t row_bytes = png_get_rowbytes(png, info);
    std::vector<uint8_t> pixels(row_bytes * png_get_image_height(png, info));
    std::vector<png_bytep> rows(png_get_image_height(png, info));
    for (size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.data() + y * row_bytes;
    png_read_image(png, rows.data());
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_PngPlainLibpng)->Unit(benchmark::kMillisecond);

void BM_JpegLoader(benchmark::State& state) {
  const auto& file = JpegFile();
  CJpg jpg;
  for (auto _ : state) {
    CSurface surface;
    if (jpg.Decode(surface, file.data(), file.size(), nullptr)) state.SkipWithError("decode");
    benchmark::DoNotOptimize(surface.GetRow(0));
  }
}
BENCHMARK(BM_JpegLoader)->Unit(benchmark::kMillisecond);

// libjpeg-turbo on its own: RGB rows into one buffer.
void BM_JpegPlainLibjpeg(benchmark::State& state) {
  const auto& file = JpegFile();
  for (auto _ : state) {
    jpeg_decompress_struct jpeg{};
    jpeg_error_mgr error{};
    jpeg.err = jpeg_std_error(&error);
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, file.data(), file.size());
    jpeg_read_header(&jpeg, TRUE);
    jpeg_start_decompress(&jpeg);
    const size_t row_bytes = size_t{jpeg.output_width} * jpeg.output_components;
    std::vector<uint8_t> pixels(row_bytes * jpeg.output_height);
    while (jpeg.output_scanline < jpeg.output_height) {
      JSAMPROW row = pixels.data() + jpeg.output_scanline * row_bytes;
      jpeg_read_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_JpegPlainLibjpeg)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
