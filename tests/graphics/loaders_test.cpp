// JPEG, PSD and the name rules of the loader registry.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "graphics/image_loaders.h"
#include "graphics/jpg.h"
#include "graphics/psd_loader.h"
#include "image_fixture.h"
#include "storage/file_factory.h"
#include "storage/pack_archive.h"
#include "storage/system_path.h"

namespace velmora {
namespace {

using namespace testing_images;

// Repeats sample once per pixel, so Solid(16, 8, {200, 100, 50}) gives 384 interleaved bytes.
std::vector<uint8_t> Solid(int width, int height, std::vector<uint8_t> sample) {
  std::vector<uint8_t> out;
  for (int i = 0; i < width * height; ++i) out.insert(out.end(), sample.begin(), sample.end());
  return out;
}

// Compares each of the four bytes of a packed pixel with the same tolerance, since lossy coding
// moves each channel a little; 200, 100, 50 under alpha 255 pack as 0xFFC86432.
void ExpectNear(int64_t pixel, uint32_t expected, int tolerance) {
  for (int shift = 0; shift < 32; shift += 8) {
    EXPECT_NEAR((pixel >> shift) & 0xFF, (expected >> shift) & 0xFF, tolerance) << std::hex << pixel;
  }
}

// Decode returns false on success. In the pair, the grey picture supplies the alpha: 77 is 0x4D,
// the top byte of the last expected pixel.
TEST(JpgTest, ColourGreyAndAlphaPair) {
  const auto colour = EncodeJpeg(16, 8, 3, Solid(16, 8, {200, 100, 50}));
  const auto grey = EncodeJpeg(16, 8, 1, Solid(16, 8, {77}));
  CSurface surface;
  std::string error;
  ASSERT_FALSE(CJpg().Decode(surface, colour.data(), colour.size(), &error)) << error;
  EXPECT_EQ(surface.GetFormat(), kFormatOpaque);
  EXPECT_EQ(surface.GetWidth(), 16);
  ExpectNear(surface.GetPixel(15, 7), 0xFFC86432, 2);
  ASSERT_FALSE(CJpg().Decode(surface, grey.data(), grey.size(), &error)) << error;
  EXPECT_EQ(surface.GetFormat(), kFormatGrey);
  EXPECT_NEAR(surface.GetPixel(3, 3), 77, 1);
  ASSERT_FALSE(CJpg().Decode(surface, colour.data(), colour.size(), grey.data(), grey.size(), &error)) << error;
  EXPECT_EQ(surface.GetFormat(), kFormatAlpha);
  ExpectNear(surface.GetPixel(0, 0), 0x4DC86432, 2);
}

TEST(JpgTest, BadInputFails) {
  const auto colour = EncodeJpeg(16, 8, 3, Solid(16, 8, {200, 100, 50}));
  const auto grey = EncodeJpeg(16, 8, 1, Solid(16, 8, {77}));
  const auto small_grey = EncodeJpeg(8, 8, 1, Solid(8, 8, {77}));
  // Half the file, which cuts the scan data short.
  std::vector<uint8_t> truncated(colour.begin(), colour.begin() + static_cast<long>(colour.size() / 2));
  std::vector<uint8_t> huge = colour;
  // The SOF0 frame header: height and width 60000.
  for (size_t i = 0; i + 9 < huge.size(); ++i) {
    if (huge[i] == 0xFF && huge[i + 1] == 0xC0) {
      huge[i + 5] = 0xEA, huge[i + 6] = 0x60, huge[i + 7] = 0xEA, huge[i + 8] = 0x60;
      break;
    }
  }
  struct CCase {
    const char* name;
    std::vector<uint8_t> data;
    std::vector<uint8_t> alpha;
  };
  // Each case must fail, with Decode returning true. The alpha cases pair a grey colour image, an
  // 8 x 8 alpha against a 16 x 8 image, and a colour image used as alpha.
  const std::vector<CCase> cases = {
      {"truncated", truncated, {}},
      {"huge", huge, {}},
      {"not jpeg", {0xFF, 0xD9, 0, 0}, {}},
      {"one byte", {0xFF}, {}},
      {"grey with alpha", grey, grey},
      {"alpha of another size", colour, small_grey},
      {"colour alpha", colour, colour},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSurface surface;
    std::string error;
    EXPECT_TRUE(CJpg().Decode(surface, c.data.data(), c.data.size(), c.alpha.empty() ? nullptr : c.alpha.data(),
                              c.alpha.size(), &error));
    // rfind from position 0 matches only a prefix.
    EXPECT_EQ(error.rfind("JPEG", 0), 0u) << error;
  }
}

// A progressive file keeps every coefficient while it is decoded (2 bytes a
// sample), however small the file: one that needs more than the decoder's
// memory limit is refused before its surface is allocated.
TEST(JpgTest, ProgressiveFilesAreHeldToTheDecoderMemoryLimit) {
  // Progressive at quality 90; at 64 x 48 it decodes normally.
  const auto small = EncodeJpeg(64, 48, 3, Solid(64, 48, {200, 100, 50}), 90, true);
  CSurface surface;
  std::string error;
  ASSERT_FALSE(CJpg().Decode(surface, small.data(), small.size(), &error)) << error;
  EXPECT_EQ(surface.GetWidth(), 64);
  ExpectNear(surface.GetPixel(63, 47), 0xFFC86432, 3);

  // The frame header claims 8000 x 8000 (192 MB of coefficients at 4:2:0),
  // still within the surface's pixel cap; the scans stay those of 64 x 48.
  auto large = small;
  size_t frame = 0;
  while (frame + 9 < large.size() && !(large[frame] == 0xFF && large[frame + 1] == 0xC2)) ++frame;
  ASSERT_LT(frame + 9, large.size()) << "no progressive frame header";
  // 8000 is 0x1F40, so bytes 5 and 7 get 0x1F and bytes 6 and 8 get 0x40.
  large[frame + 5] = large[frame + 7] = 8000 >> 8;
  large[frame + 6] = large[frame + 8] = 8000 & 0xFF;
  // Keeps the pixel cap out of play, so the refusal can only come from the working-memory check.
  ASSERT_LE(int64_t{8000} * 8000, kMaxSurfacePixels);
  CSurface refused;
  EXPECT_TRUE(CJpg().Decode(refused, large.data(), large.size(), &error));
  EXPECT_NE(error.find("working memory"), std::string::npos) << error;
  // Width 0 shows the fresh surface was never allocated.
  EXPECT_EQ(refused.GetWidth(), 0) << "refused before the surface was allocated";
}

TEST(PsdTest, RawMergedImageUnmattesFourChannels) {
  // 2 x 1: pixel 0 alpha 128 colour 255 (stays 255) / 127 (becomes 0) / 200;
  // pixel 1 alpha 0.
  const std::vector<uint8_t> planes = {255, 9, 127, 9, 200, 9, 128, 0};
  const auto file = RawPsd(4, 2, 1, planes);
  CSurface surface;
  std::string error;
  ASSERT_FALSE(CPsdLoader().Decode(surface, file.data(), file.size(), &error)) << error;
  EXPECT_EQ(surface.GetFormat(), kFormatAlpha);
  // R 255 -> 255, G 127 -> 0, B 200 -> 255 + (-55 * 256) / 128 = 145.
  EXPECT_EQ(surface.GetPixel(0, 0), 0x80FF0091);
  // Pixel 1 has alpha 0 and keeps its raw colour of 9 in each channel.
  EXPECT_EQ(surface.GetPixel(1, 0), 0x00090909);
  // No alpha at all: the fourth channel was not transparency.
  const auto opaque = RawPsd(4, 1, 1, {1, 2, 3, 0});
  ASSERT_FALSE(CPsdLoader().Decode(surface, opaque.data(), opaque.size(), &error));
  EXPECT_EQ(surface.GetPixel(0, 0), 0xFF010203);
}

TEST(PsdTest, RleRowsStayInsideTheirRow) {
  // 4 x 1, three channels: R = literal run of 4, G = repeat 0x22 four times
  // with a 128 (no-op) header first, B = a run claiming 10 that is cut at 4.
  const auto file = RlePsd(3, 4, 1, {{3, 1, 2, 3, 4}, {128, 253, 0x22}, {247, 0x33}});
  CSurface surface;
  std::string error;
  ASSERT_FALSE(CPsdLoader().Decode(surface, file.data(), file.size(), &error)) << error;
  EXPECT_EQ(surface.GetFormat(), kFormatOpaque);
  // First and last columns: R comes from the literal run, and G and B from the repeats.
  EXPECT_EQ(surface.GetPixel(0, 0), 0xFF012233);
  EXPECT_EQ(surface.GetPixel(3, 0), 0xFF042233);
}

TEST(PsdTest, BadFilesFail) {
  auto channels5 = RawPsd(3, 1, 1, {1, 2, 3});
  // Signature, version and reserved bytes take 12, so bytes 12 and 13 hold the channel count; byte
  // 13 is its low byte.
  channels5[13] = 5;
  auto depth16 = RawPsd(3, 1, 1, {1, 2, 3});
  // Height at 14-17 and width at 18-21 put the depth's low byte at 23.
  depth16[23] = 16;
  auto huge = RawPsd(3, 1, 1, {1, 2, 3});
  // Height and width both become 0x0000EA60.
  huge[14] = huge[18] = 0, huge[15] = huge[19] = 0, huge[16] = huge[20] = 0xEA, huge[17] = huge[21] = 0x60;
  // 4 x 4 x 3 needs 48 plane bytes; only 40 are given.
  auto short_planes = RawPsd(3, 4, 4, std::vector<uint8_t>(40, 1));
  auto bad_rle = RlePsd(3, 2, 1, {{1, 5, 5}, {1, 5, 5}, {1, 5, 5}});
  // Two bytes of the row-count table become 0xFF, so a row claims 0xFFFF bytes while the file
  // holds only nine bytes of row data.
  bad_rle[bad_rle.size() - 10] = 0xFF;  // first row count now far beyond the file
  bad_rle[bad_rle.size() - 11] = 0xFF;
  auto compression = RawPsd(3, 1, 1, {1, 2, 3});
  // The compression field sits just before the three 1-byte planes, so size - 4 is its low byte.
  compression[compression.size() - 4] = 2;
  // Each case must fail with an error starting with PSD.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"five channels", channels5}, {"16 bit", depth16},        {"60000 x 60000", huge},
      {"short planes", short_planes}, {"rle beyond file", bad_rle}, {"compression 2", compression},
      {"signature", {'8', 'B', 'P', 'X'}},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    CSurface surface;
    std::string error;
    EXPECT_TRUE(CPsdLoader().Decode(surface, bytes.data(), bytes.size(), &error));
    EXPECT_EQ(error.rfind("PSD", 0), 0u) << error;
  }
}

TEST(PsdTest, LayersKeepPositionModeOpacityAndPixels) {
  // back has channels 0, 1 and 2, so its pixel (1, 0) reads 11, 21, 31, packed as 0x0B151F under
  // full alpha.
  CPsdLayerSpec back{"back", 0, 0, 2, 1, "norm", 255, {{0, {10, 11}}, {1, {20, 21}}, {2, {30, 31}}}};
  // The transparency channel -1 and the colours repeat the raw merged test, hence the same
  // unmatted 0x80FF0091.
  CPsdLayerSpec glow{"glow", 1, 2, 1, 1, "scrn", 128, {{-1, {0x80}}, {0, {255}}, {1, {127}}, {2, {200}}}};
  // A 0 x 0 layer with empty channels, expected to yield no surface.
  CPsdLayerSpec shade{"shade", 0, 0, 0, 0, "mul ", 51, {{0, {}}, {1, {}}, {2, {}}}};
  CPsdLayerSpec other{"x", 0, 0, 1, 1, "diss", 255, {{0, {1}}, {1, {2}}, {2, {3}}}};
  // The keys scrn, mul and diss are expected as modes 4, 2 and 0, and opacity 128 as alpha 128 /
  // 255.
  const auto file = LayeredPsd(4, 3, {back, glow, shade, other});
  int32_t width = 0, height = 0;
  std::vector<CPsdLayer> layers;
  std::string error;
  ASSERT_FALSE(CPsdLoader::LoadLayers(file.data(), file.size(), width, height, layers, &error)) << error;
  EXPECT_EQ(width, 4);
  EXPECT_EQ(height, 3);
  ASSERT_EQ(layers.size(), 4u);
  EXPECT_EQ(layers[0].name, "back");
  EXPECT_EQ(layers[0].surface->GetFormat(), kFormatOpaque);
  EXPECT_EQ(layers[0].surface->GetPixel(1, 0), 0xFF0B151F);
  EXPECT_EQ(layers[1].left, 2);
  EXPECT_EQ(layers[1].top, 1);
  EXPECT_EQ(layers[1].mode, 4);
  EXPECT_NEAR(layers[1].alpha, 128 / 255.0, 1e-9);
  EXPECT_EQ(layers[1].surface->GetPixel(0, 0), 0x80FF0091);  // unmatted
  EXPECT_EQ(layers[2].mode, 2);
  EXPECT_EQ(layers[2].surface, nullptr);
  EXPECT_EQ(layers[3].mode, 0);
  // A user mask channel makes the read fail; so do channels beyond the file.
  CPsdLayerSpec masked = back;
  // Channel id -2, written as 0xFFFE.
  masked.channels.push_back({-2, {0, 0}});
  EXPECT_TRUE(CPsdLoader::LoadLayers(LayeredPsd(4, 3, {masked}).data(), LayeredPsd(4, 3, {masked}).size(),
                                     width, height, layers, &error));
  auto cut = LayeredPsd(4, 3, {back, glow});
  // The tail holds the merged image's 2-byte compression and 36 plane bytes. Removing 42 also
  // takes the last 4 bytes of glow's channel data, so its records claim more than the file holds.
  cut.resize(cut.size() - 3 * 12 - 6);
  EXPECT_TRUE(CPsdLoader::LoadLayers(cut.data(), cut.size(), width, height, layers, &error));
}

// Layers without channel data cost the file nothing; each is within the
// surface cap, but together they are refused before anything is allocated.
TEST(PsdTest, LayersBeyondTheSurfaceCapInTotalAreRefused) {
  // With no channels, the layer costs only its record, however large its bounds.
  const CPsdLayerSpec full{"full", 0, 0, 8192, 8192, "norm", 255, {}};
  // One such layer is exactly the cap, so adding the dot pushes the total one pixel past it.
  ASSERT_EQ(int64_t{8192} * 8192, kMaxSurfacePixels);
  const CPsdLayerSpec dot{"dot", 0, 0, 1, 1, "norm", 255, {{0, {1}}, {1, {2}}, {2, {3}}}};
  int32_t width = 0, height = 0;
  std::vector<CPsdLayer> layers;
  std::string error;
  // Three 1 x 1 layers are far within the cap and must load.
  const auto within = LayeredPsd(4, 3, {dot, dot, dot});
  EXPECT_FALSE(CPsdLoader::LoadLayers(within.data(), within.size(), width, height, layers, &error))
      << error;
  const auto beyond = LayeredPsd(4, 3, {full, dot});
  EXPECT_TRUE(CPsdLoader::LoadLayers(beyond.data(), beyond.size(), width, height, layers, &error));
  EXPECT_EQ(error, "PSD: layers too large in total");
  // After the failure, layers is empty rather than partly filled.
  EXPECT_TRUE(layers.empty());
}

class LoadFileTest : public ::testing::Test {
 protected:
  // Each test gets its own emptied directory, named after the test, as the game data folder. With
  // no root pack and a cleared pack cache, loads see only the files the test writes.
  void SetUp() override {
    m_dir = std::filesystem::temp_directory_path() /
            ("velmora_loaders_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(m_dir);
    std::filesystem::create_directories(m_dir);
    SetGameDataFolder(m_dir.string());
    SetRootPackPath("");
    ClearPackCache();
  }
  void TearDown() override {
    // Resets the data folder before the directory is removed.
    SetGameDataFolder("");
    std::filesystem::remove_all(m_dir);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(m_dir / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                        static_cast<std::streamsize>(bytes.size()));
  }
  std::filesystem::path m_dir;
  // Built for each fixture with a pack file factory; LoadFile resolves names through it.
  CImageLoaders m_loaders{std::make_shared<CVelmoraPackFileFactory>()};
};

TEST_F(LoadFileTest, NameRules) {
  // A grey 1 x 1 PNG and a blue 8 x 8 JPEG, told apart by the surface format each decodes to.
  const auto png = EncodePng(Picture(1, 1, PNG_COLOR_TYPE_GRAY, 8, {1}));
  const auto jpeg = EncodeJpeg(8, 8, 3, Solid(8, 8, {0, 0, 255}));
  Write("both.png", png);
  Write("both.jpg", jpeg);
  Write("upper.PNG", png);
  Write("disguised.dat", jpeg);
  Write("wrong.png", jpeg);
  Write("only.jpeg", jpeg);
  struct CCase {
    const char* name;
    bool fails;
    int32_t format;
  };
  const CCase cases[] = {
      {"both", false, kFormatGrey},         // PNG comes first
      {"upper.PNG", false, kFormatGrey},    // exact, case-sensitive extension
      {"disguised.dat", false, kFormatOpaque},  // unlisted extension: every loader tried
      {"wrong.png", true, 0},               // a listed extension decides the loader
      {"only", false, kFormatOpaque},
      {"missing", true, 0},
  };
  for (const CCase& c : cases) {
    SCOPED_TRACE(c.name);
    CSurface surface;
    std::string error;
    // LoadFile returns true on failure, so it is compared with fails directly.
    EXPECT_EQ(m_loaders.LoadFile(surface, c.name, &error), c.fails) << error;
    if (!c.fails) {
      EXPECT_EQ(surface.GetFormat(), c.format);
    }
  }
}

}  // namespace
}  // namespace velmora

namespace velmora {
namespace {

// Writes the seed files of the image fuzz targets (fuzz/corpus/<target>/).
// Run by hand: graphics_tests --gtest_also_run_disabled_tests
// --gtest_filter='*WriteFuzzSeeds*'.
TEST(FuzzSeeds, DISABLED_WriteFuzzSeeds) {
  using namespace testing_images;
  // Seeds are written under the source tree given by VELMORA_SOURCE_DIR.
  const std::filesystem::path corpus = std::filesystem::path(VELMORA_SOURCE_DIR) / "fuzz" / "corpus";
  // Creates the target's directory as needed and overwrites any seed of the same name.
  auto write = [&](const char* target, const char* name, const std::vector<uint8_t>& bytes) {
    std::filesystem::create_directories(corpus / target);
    std::ofstream(corpus / target / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  // 3 pixels of 3 bytes make 9-byte rows, so 18 bytes for 2 rows.
  CPngPicture rgb = Picture(3, 2, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(18, 40));
  rgb.texts = {{"Title", "seed"}};
  write("png_loader", "rgb_text.png", EncodePng(rgb));
  // 4-bit indexes, two a byte: 0x01 gives indexes 0 and 1, and 0x10 gives 1 and 0. A single tRNS
  // entry of 0 applies to index 0.
  write("png_loader", "palette_trns.png", EncodePng(Picture(2, 2, PNG_COLOR_TYPE_PALETTE, 4, {0x01, 0x10}, {{1, 2, 3}, {4, 5, 6}}, {0})));
  // 0x1B is 00 01 10 11, four 2-bit samples of 0, 1, 2 and 3.
  write("png_loader", "grey2.png", EncodePng(Picture(4, 1, PNG_COLOR_TYPE_GRAY, 2, {0x1B})));
  // Two 16-bit samples a pixel make 12 bytes a row, so 36 for three rows.
  CPngPicture interlaced = Picture(3, 3, PNG_COLOR_TYPE_GRAY_ALPHA, 16, std::vector<uint8_t>(36, 9));
  interlaced.interlaced = true;
  write("png_loader", "grey_alpha16_interlaced.png", EncodePng(interlaced));
  write("png_loader", "rgba.png", EncodePng(Picture(2, 1, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 8})));
  const auto colour = EncodeJpeg(8, 8, 3, Solid(8, 8, {200, 100, 50}), 50);
  const auto grey = EncodeJpeg(8, 8, 1, Solid(8, 8, {77}), 50);
  write("jpeg_loader", "colour.jpg", colour);
  write("jpeg_loader", "grey.jpg", grey);
  // Both halves of one size: the target splits its input in the middle.
  const size_t half = std::max(colour.size(), grey.size());
  std::vector<uint8_t> pair = colour;
  pair.resize(half, 0);
  pair.insert(pair.end(), grey.begin(), grey.end());
  pair.resize(half * 2, 0);
  write("jpeg_loader", "pair.bin", pair);
  // The same bytes as the PSD tests above, so the seeds start from files the loader reads.
  write("psd_loader", "raw4.psd", RawPsd(4, 2, 1, {255, 9, 127, 9, 200, 9, 128, 0}));
  write("psd_loader", "rle3.psd", RlePsd(3, 4, 1, {{3, 1, 2, 3, 4}, {128, 253, 0x22}, {247, 0x33}}));
  CPsdLayerSpec back{"back", 0, 0, 2, 1, "norm", 255, {{0, {10, 11}}, {1, {20, 21}}, {2, {30, 31}}}};
  CPsdLayerSpec glow{"glow", 1, 2, 1, 1, "scrn", 128, {{-1, {0x80}}, {0, {255}}, {1, {127}}, {2, {200}}}};
  write("psd_loader", "layers.psd", LayeredPsd(4, 3, {back, glow}));
}

}  // namespace
}  // namespace velmora
