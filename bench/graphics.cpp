// Graphics benchmarks: image decoding through our loaders side by side with a
// plain libpng / libjpeg-turbo decode of the same bytes, and the software
// renderer's composition side by side with pixman doing the same work.

#include <benchmark/benchmark.h>
#include <png.h>
// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <cstring>
#include <vector>

#include <pixman.h>

#include <cmath>

#include "graphics/jpg.h"
#include "graphics/software_layer.h"
#include "graphics/png.h"
#include "graphics/software_renderer.h"
#include "graphics/stage.h"
#include "layers/layer_tree.h"

namespace velmora {
namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A photo-like test picture: smooth gradients with some noise.
CSurface& Picture() {
  // The picture is built on the first call and then reused, so the PNG and the JPEG encode the
  // same pixels. A width of 0 means it has not been built yet.
  static CSurface surface;
  if (surface.GetWidth() == 0) {
    surface.Create(kWidth, kHeight, kFormatOpaque, 0);
    uint32_t seed = 12345;
    for (int y = 0; y < kHeight; ++y) {
      uint8_t* row = surface.GetRow(y);
      for (int x = 0; x < kWidth; ++x) {
        // This is a linear congruential step. Bits 16 to 19 of the seed give noise from 0 to 15.
        seed = seed * 1103515245u + 12345u;
        const int noise = static_cast<int>((seed >> 16) & 15);
        // The three colour bytes are a horizontal, a vertical and a diagonal gradient. At x = 960
        // the first is 960 * 255 / 1920 = 127 plus noise. & 0xFF wraps larger sums: where (x + y)
        // / 12 is 250 and the noise is 15, the third byte becomes 9.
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
  // The PNG is encoded once through the engine's own saver and cached. An empty vector means it
  // has not been made yet.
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
    // jpeg_mem_dest has the library allocate the buffer and fill in size. The bytes are copied out
    // before the buffer is freed.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &buffer, &size);
    jpeg.image_width = kWidth;
    jpeg.image_height = kHeight;
    jpeg.input_components = 4;
    // JCS_EXT_BGRX takes 4 bytes per pixel and ignores the fourth, so surface rows go straight to
    // the encoder with no conversion.
    jpeg.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&jpeg);
    // Quality is 90, and TRUE limits the quantisation tables to baseline values.
    jpeg_set_quality(&jpeg, 90, TRUE);
    jpeg_start_compress(&jpeg, TRUE);
    while (jpeg.next_scanline < jpeg.image_height) {
      JSAMPROW row = Picture().GetRow(static_cast<int32_t>(jpeg.next_scanline));
      jpeg_write_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_compress(&jpeg);
    // The copy has to happen before free, because the compressed bytes live in the
    // library-allocated buffer.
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
    // The surface is fresh in each iteration, so its allocation counts in the time. A non-zero
    // result from Decode ends the case with an error.
    if (png.Decode(surface, file.data(), file.size(), nullptr)) state.SkipWithError("decode");
    benchmark::DoNotOptimize(surface.GetRow(0));
  }
}
BENCHMARK(BM_PngLoader)->Unit(benchmark::kMillisecond);

// This is the cursor for libpng's read callback: the whole file, its length, and how much has been
// consumed.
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
    // A lambda with no captures converts to the plain function pointer that png_set_read_fn takes,
    // so the reader is reached through the io pointer.
    png_set_read_fn(png, &reader, [](png_structp p, png_bytep out, size_t count) {
      auto* r = static_cast<CMemoryReader*>(png_get_io_ptr(p));
      // at never passes size, so size - at cannot wrap. png_error does not return, so the memcpy
      // never reads past the end.
      if (count > r->size - r->at) png_error(p, "short");
      std::memcpy(out, r->data + r->at, count);
      r->at += count;
    });
    png_read_info(png, info);
    // No transforms are set, so the rows keep the file's own pixel format and png_get_rowbytes
    // reports that width.
    png_read_update_info(png, info);
    const size_t row_bytes = png_get_rowbytes(png, info);
    std::vector<uint8_t> pixels(row_bytes * png_get_image_height(png, info));
    std::vector<png_bytep> rows(png_get_image_height(png, info));
    // All rows point into one contiguous buffer, which libpng fills in one call.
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
    // A new decompressor is built in each iteration, so setup counts in the time just as it does
    // for the loader.
    jpeg_decompress_struct jpeg{};
    jpeg_error_mgr error{};
    jpeg.err = jpeg_std_error(&error);
    jpeg_create_decompress(&jpeg);
    jpeg_mem_src(&jpeg, file.data(), file.size());
    jpeg_read_header(&jpeg, TRUE);
    jpeg_start_decompress(&jpeg);
    // For the default RGB output this is 1920 * 3 = 5760 bytes per row.
    const size_t row_bytes = size_t{jpeg.output_width} * jpeg.output_components;
    std::vector<uint8_t> pixels(row_bytes * jpeg.output_height);
    while (jpeg.output_scanline < jpeg.output_height) {
      // output_scanline goes up by one with each read, which moves the row pointer on.
      JSAMPROW row = pixels.data() + jpeg.output_scanline * row_bytes;
      jpeg_read_scanlines(&jpeg, &row, 1);
    }
    jpeg_finish_decompress(&jpeg);
    jpeg_destroy_decompress(&jpeg);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(BM_JpegPlainLibjpeg)->Unit(benchmark::kMillisecond);

// --- composition -------------------------------------------------------------

std::shared_ptr<CSurface> MakeImage(int32_t w, int32_t h, int32_t format, uint32_t seed) {
  // Pixels take 4 bytes each, and the seed makes each caller's picture different.
  auto s = std::make_shared<CSurface>();
  s->Create(w, h, format, 0);
  for (int32_t y = 0; y < h; ++y) {
    uint8_t* row = s->GetRow(y);
    for (int32_t x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      row[x * 4 + 0] = static_cast<uint8_t>(x + (seed >> 24));
      row[x * 4 + 1] = static_cast<uint8_t>(y * 3);
      row[x * 4 + 2] = static_cast<uint8_t>(x ^ y);
      // Alpha: opaque middle, soft edges, transparent corners.
      const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
      row[x * 4 + 3] = format == kFormatOpaque ? 255 : static_cast<uint8_t>(std::min(255, edge * 32));
    }
  }
  return s;
}

// A pixman image over a surface's pixels; alpha images are premultiplied
// into a copy, as pixman expects.
struct CPixmanImage {
  // pixels holds the premultiplied copy that image points into. The destructor body unrefs image
  // before the member pixels is released.
  std::shared_ptr<CSurface> pixels;
  pixman_image_t* image = nullptr;
  CPixmanImage(const std::shared_ptr<CSurface>& s) : pixels(std::make_shared<CSurface>()) {
    pixels->Create(s->GetWidth(), s->GetHeight(), s->GetFormat(), 0);
    for (int32_t y = 0; y < s->GetHeight(); ++y) {
      const uint8_t* in = s->GetRow(y);
      uint8_t* out = pixels->GetRow(y);
      for (int32_t x = 0; x < s->GetWidth() * 4; x += 4) {
        // Colour values are scaled by alpha: 200 with alpha 128 becomes 100. Opaque sources use
        // 255, so they copy unchanged with alpha set to 255.
        const int a = s->GetFormat() == kFormatAlpha ? in[x + 3] : 255;
        for (int c = 0; c < 3; ++c) out[x + c] = static_cast<uint8_t>(in[x + c] * a / 255);
        out[x + 3] = static_cast<uint8_t>(a);
      }
    }
    // Alpha surfaces become a8r8g8b8 and opaque ones x8r8g8b8. The surface pitch is passed as the
    // stride in bytes.
    image = pixman_image_create_bits(s->GetFormat() == kFormatAlpha ? PIXMAN_a8r8g8b8 : PIXMAN_x8r8g8b8,
                                     s->GetWidth(), s->GetHeight(),
                                     reinterpret_cast<uint32_t*>(pixels->GetRow(0)), s->GetPitch());
  }
  ~CPixmanImage() { pixman_image_unref(image); }
  // The copy operations are deleted so that no two objects unref the same image.
  CPixmanImage(const CPixmanImage&) = delete;
  CPixmanImage& operator=(const CPixmanImage&) = delete;
};

struct CPlacement {
  int32_t x, y;
};

// The typical frame: an opaque background, three alpha sprites, a message
// window at 80% opacity and 200 alpha glyphs of 24 x 24.
struct CFrameScene {
  int32_t width, height;
  std::shared_ptr<CSurface> background, sprite, window, glyph;
  std::vector<CPlacement> sprites, glyphs;
  CPlacement window_at;
  // At 1280 x 720 the sprite is 320 x 540, the window 1200 x 180 and each glyph 24 x 24.
  CFrameScene(int32_t w, int32_t h) : width(w), height(h) {
    background = MakeImage(w, h, kFormatOpaque, 1);
    sprite = MakeImage(w / 4, h * 3 / 4, kFormatAlpha, 2);
    window = MakeImage(w - 80, h / 4, kFormatAlpha, 3);
    glyph = MakeImage(24, 24, kFormatAlpha, 4);
    // At 1280 wide the sprites sit at x = 160, 480 and 800, all at y = 90.
    for (int i = 0; i < 3; ++i) sprites.push_back({w / 8 + i * w / 4, h / 8});
    // The window sits 20 pixels above the bottom: at 720 high, y = 720 - 180 - 20 = 520.
    window_at = {40, h - h / 4 - 20};
    // The glyphs form five rows of 40, 26 pixels apart across and 30 down. The first is at (60,
    // window y + 20), and the last column starts at 60 + 39 * 26 = 1074.
    for (int i = 0; i < 200; ++i) glyphs.push_back({60 + (i % 40) * 26, window_at.y + 20 + (i / 40) * 30});
  }
};

void BM_FrameOurs(benchmark::State& state) {
  // The two Args values give the width and the height.
  CFrameScene scene(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  auto renderer = std::make_shared<CSoftwareRenderer>();
  renderer->Attach(scene.width, scene.height);
  std::vector<LayerPtr> layers;
  // Every placement gets its own layer, but placements of the same image share one surface.
  auto add = [&](const SurfacePtr& image, CPlacement at, float alpha) {
    LayerPtr layer = renderer->CreateLayer();
    layer->SetSurface(image);
    layer->SetLeft(static_cast<float>(at.x));
    layer->SetTop(static_cast<float>(at.y));
    layer->SetAlpha(alpha);
    layers.push_back(layer);
  };
  // Layers go into the vector in drawing order: background first, then sprites, window and glyphs.
  // The loop below renders them in that order.
  add(scene.background, {0, 0}, 1.0f);
  for (const auto& at : scene.sprites) add(scene.sprite, at, 1.0f);
  add(scene.window, scene.window_at, 0.8f);
  for (const auto& at : scene.glyphs) add(scene.glyph, at, 1.0f);
  for (auto _ : state) {
    for (const auto& layer : layers) {
      layer->Render(CMatrix2D(), 1.0f);
      layer->CommitDirty();
    }
    benchmark::DoNotOptimize(renderer->GetBackBuffer().GetData());
  }
}
BENCHMARK(BM_FrameOurs)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

void BM_FramePixman(benchmark::State& state) {
  CFrameScene scene(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  // The premultiplied copies are made before the timing starts.
  CPixmanImage background(scene.background), sprite(scene.sprite), window(scene.window), glyph(scene.glyph);
  CSurface target;
  target.Create(scene.width, scene.height, kFormatOpaque, 0);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, scene.width, scene.height,
                                                 reinterpret_cast<uint32_t*>(target.GetData()), target.GetPitch());
  // 0.8 * 0xFFFF is 52428. Used as a solid mask, this colour gives the window the same 80% opacity
  // that SetAlpha(0.8f) gives the layer.
  pixman_color_t eighty = {0, 0, 0, static_cast<uint16_t>(0.8 * 0xFFFF)};
  pixman_image_t* opacity = pixman_image_create_solid_fill(&eighty);
  for (auto _ : state) {
    // SRC copies the background over the whole target, which replaces the previous frame the way
    // the opaque background layer does.
    pixman_image_composite32(PIXMAN_OP_SRC, background.image, nullptr, dst, 0, 0, 0, 0, 0, 0, scene.width,
                             scene.height);
    for (const auto& at : scene.sprites) {
      pixman_image_composite32(PIXMAN_OP_OVER, sprite.image, nullptr, dst, 0, 0, 0, 0, at.x, at.y,
                               scene.sprite->GetWidth(), scene.sprite->GetHeight());
    }
    pixman_image_composite32(PIXMAN_OP_OVER, window.image, opacity, dst, 0, 0, 0, 0, scene.window_at.x,
                             scene.window_at.y, scene.window->GetWidth(), scene.window->GetHeight());
    for (const auto& at : scene.glyphs) {
      pixman_image_composite32(PIXMAN_OP_OVER, glyph.image, nullptr, dst, 0, 0, 0, 0, at.x, at.y, 24, 24);
    }
    benchmark::DoNotOptimize(target.GetData());
  }
  // The CPixmanImage destructors release the source images. Only the target and the mask are
  // unref'd here.
  pixman_image_unref(opacity);
  pixman_image_unref(dst);
}
BENCHMARK(BM_FramePixman)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// The typical frame's layers in a layer tree on a stage that draws only on
// change (power saving 1), with nothing changing: one frame of the display
// is the update pass and the test for changes, with no composition. The
// first frames, drawn whatever they hold, are left out.
void BM_IdleFrame(benchmark::State& state) {
  CFrameScene scene(static_cast<int32_t>(state.range(0)), static_cast<int32_t>(state.range(1)));
  auto renderer = std::make_shared<CSoftwareRenderer>();
  auto tree = std::make_shared<CLayerTree>(renderer, nullptr, nullptr);
  int32_t count = 0;
  auto add = [&](const SurfacePtr& image, CPlacement at, float alpha) {
    LayerPtr picture = renderer->CreateLayer();
    picture->SetSurface(image);
    picture->SetLeft(static_cast<float>(at.x));
    picture->SetTop(static_cast<float>(at.y));
    picture->SetAlpha(alpha);
    char name[16];
    // This makes the names l000 to l204 for the 1 + 3 + 1 + 200 = 205 layers. They fit easily in
    // 16 bytes.
    std::snprintf(name, sizeof name, "l%03d", count++);
    tree->GetRoot()->SetChild(name, tree->MakeLayer(picture, true));
  };
  add(scene.background, {0, 0}, 1.0f);
  for (const auto& at : scene.sprites) add(scene.sprite, at, 1.0f);
  add(scene.window, scene.window_at, 0.8f);
  for (const auto& at : scene.glyphs) add(scene.glyph, at, 1.0f);
  CStageSettings settings;
  settings.width = scene.width;
  settings.height = scene.height;
  settings.power_saving = 1;
  CStage stage(renderer, tree, nullptr, settings);
  // The layers are committed before the stage draws its first frames.
  tree->Commit();
  for (int frame = 0; frame < 4; ++frame) {
    stage.UpdatePass();
    stage.RenderFrame();
  }
  for (auto _ : state) {
    stage.UpdatePass();
    // A true result from RenderFrame means a frame was composed, which an unchanged scene must not
    // cause.
    if (stage.RenderFrame()) state.SkipWithError("an idle frame was composed");
  }
}
BENCHMARK(BM_IdleFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMicrosecond);

// A full-screen opaque layer in multiply (2) or screen (4) mode at 1280 x 720.
void BM_ModeOurs(benchmark::State& state) {
  auto renderer = std::make_shared<CSoftwareRenderer>();
  renderer->Attach(1280, 720);
  LayerPtr layer = renderer->CreateLayer();
  // Seed 5 makes the same picture as the pixman case.
  layer->SetSurface(MakeImage(1280, 720, kFormatOpaque, 5));
  layer->SetLayerMode(static_cast<int32_t>(state.range(0)));
  for (auto _ : state) {
    layer->Render(CMatrix2D(), 1.0f);
    layer->CommitDirty();
    benchmark::DoNotOptimize(renderer->GetBackBuffer().GetData());
  }
}
BENCHMARK(BM_ModeOurs)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

void BM_ModePixman(benchmark::State& state) {
  CPixmanImage source(MakeImage(1280, 720, kFormatOpaque, 5));
  CSurface target;
  target.Create(1280, 720, kFormatOpaque, 0);
  // The grey target gives multiply and screen a mid-range destination to combine with.
  target.Fill(0xFF808080);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 1280, 720,
                                                 reinterpret_cast<uint32_t*>(target.GetData()), target.GetPitch());
  // Arg 2 selects multiply, and any other value selects screen.
  const pixman_op_t op = state.range(0) == 2 ? PIXMAN_OP_MULTIPLY : PIXMAN_OP_SCREEN;
  for (auto _ : state) {
    pixman_image_composite32(op, source.image, nullptr, dst, 0, 0, 0, 0, 0, 0, 1280, 720);
    benchmark::DoNotOptimize(target.GetData());
  }
  pixman_image_unref(dst);
}
BENCHMARK(BM_ModePixman)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// An 800 x 1000 opaque layer scaled 1.5 times and turned 30 degrees, drawn
// with bilinear sampling onto a 1920 x 1080 target (resampled every time).
void BM_RotatedOurs(benchmark::State& state) {
  auto renderer = std::make_shared<CSoftwareRenderer>();
  renderer->Attach(1920, 1080);
  LayerPtr layer = renderer->CreateLayer();
  layer->SetSurface(MakeImage(800, 1000, kFormatOpaque, 6));
  layer->SetLeft(960);
  layer->SetTop(-100);
  layer->SetXScale(1.5f);
  layer->SetYScale(1.5f);
  layer->SetRotate(30);
  for (auto _ : state) {
    // The pixel dirty flag is raised before every Render, so each iteration resamples the layer.
    layer->AddDirty(kDirtyPixels);
    layer->Render(CMatrix2D(), 1.0f);
    layer->CommitDirty();
    benchmark::DoNotOptimize(renderer->GetBackBuffer().GetData());
  }
}
BENCHMARK(BM_RotatedOurs)->Unit(benchmark::kMillisecond);

void BM_RotatedPixman(benchmark::State& state) {
  CPixmanImage source(MakeImage(800, 1000, kFormatOpaque, 6));
  CSurface target;
  target.Create(1920, 1080, kFormatOpaque, 0);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, 1920, 1080,
                                                 reinterpret_cast<uint32_t*>(target.GetData()), target.GetPitch());
  // The inverse of T(960, -100) R(30) S(1.5): destination -> source.
  const double angle = 30 * M_PI / 180, scale = 1.5;
  // a = cos 30° / 1.5 ≈ 0.577 and b = sin 30° / 1.5 ≈ 0.333. Dividing by the scale inverts both
  // the rotation and the scale.
  const double a = std::cos(angle) / scale, b = std::sin(angle) / scale;
  pixman_transform_t transform;
  pixman_transform_init_identity(&transform);
  transform.matrix[0][0] = pixman_double_to_fixed(a);
  transform.matrix[0][1] = pixman_double_to_fixed(b);
  // The translations map the destination point (960, -100) to source (0, 0). Here -(0.577 * 960 -
  // 0.333 * 100) ≈ -520.9, and the y row gives ≈ 377.7.
  transform.matrix[0][2] = pixman_double_to_fixed(-(a * 960 + b * -100));
  transform.matrix[1][0] = pixman_double_to_fixed(-b);
  transform.matrix[1][1] = pixman_double_to_fixed(a);
  transform.matrix[1][2] = pixman_double_to_fixed(-(-b * 960 + a * -100));
  pixman_image_set_transform(source.image, &transform);
  pixman_image_set_filter(source.image, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  pixman_image_set_repeat(source.image, PIXMAN_REPEAT_NONE);
  // x8r8g8b8 outside the image would read as opaque black; the layer's
  // corners are transparent, so compose as a8r8g8b8 with alpha 255.
  pixman_image_t* with_alpha = pixman_image_create_bits(PIXMAN_a8r8g8b8, 800, 1000,
                                                        reinterpret_cast<uint32_t*>(source.pixels->GetRow(0)), 3200);
  pixman_image_set_transform(with_alpha, &transform);
  pixman_image_set_filter(with_alpha, PIXMAN_FILTER_BILINEAR, nullptr, 0);
  for (auto _ : state) {
    // The composite covers the whole 1920 x 1080 target, so pixman maps every destination pixel
    // through the transform, including pixels that fall outside the image.
    pixman_image_composite32(PIXMAN_OP_OVER, with_alpha, nullptr, dst, 0, 0, 0, 0, 0, 0, 1920, 1080);
    benchmark::DoNotOptimize(target.GetData());
  }
  // with_alpha is released first. The pixels it wraps stay alive until source goes out of scope at
  // the end of the function.
  pixman_image_unref(with_alpha);
  pixman_image_unref(dst);
}
BENCHMARK(BM_RotatedPixman)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
