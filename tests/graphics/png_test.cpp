/*
 * Checks the PNG reader and writer against files built in memory by the fixture's EncodePng. Each
 * case decodes with CPng().Decode into a CSurface and compares its format, size and pixels.
 * Decode, Save, ReadComments, Create and SaveFile all return false on success and true on failure,
 * so success is asserted with ASSERT_FALSE. Failing decodes must leave an error text that mentions
 * "PNG". Saved surfaces are read back through Decode and ReadComments to show that a round trip
 * loses nothing.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <zlib.h>

#include "graphics/png.h"
#include "image_fixture.h"

namespace velmora {
namespace {

using testing_images::CPngPicture;
using testing_images::EncodePng;
using testing_images::Picture;

// One decode case: a picture to encode, the surface format it must become, and its expected
// pixels.
struct CColourCase {
  const char* name;
  CPngPicture picture;
  int32_t format;
  // Expected pixels, row after row (1 or 4 bytes each, surface byte order).
  std::vector<uint32_t> pixels;
};

std::vector<CColourCase> ColourCases() {
  std::vector<CColourCase> cases;
  // Grey 1 bit: two pixels per row, 0 and 1 -> 0 and 255.
  cases.push_back({"grey1", Picture(2, 1, PNG_COLOR_TYPE_GRAY, 1, {0x40}), kFormatGrey, {0, 255}});
  // 0x70 holds the 2-bit samples 01 and 11, which scale by 0x55 to 0x55 and 0xFF.
  cases.push_back({"grey2", Picture(2, 1, PNG_COLOR_TYPE_GRAY, 2, {0x70}), kFormatGrey, {0x55, 0xFF}});
  // 0x1F holds the 4-bit samples 1 and 15, which scale by 0x11 to 0x11 and 0xFF.
  cases.push_back({"grey4", Picture(2, 1, PNG_COLOR_TYPE_GRAY, 4, {0x1F}), kFormatGrey, {0x11, 0xFF}});
  cases.push_back({"grey8", Picture(2, 1, PNG_COLOR_TYPE_GRAY, 8, {7, 200}), kFormatGrey, {7, 200}});
  // Only the high byte of each 16-bit sample is kept: 0x1234 gives 0x12 and 0xABCD gives 0xAB.
  cases.push_back(
      {"grey16", Picture(2, 1, PNG_COLOR_TYPE_GRAY, 16, {0x12, 0x34, 0xAB, 0xCD}), kFormatGrey, {0x12, 0xAB}});
  // Colour pixels compare as 0xAARRGGBB words, with alpha 0xFF for opaque formats.
  cases.push_back({"rgb8",
                   Picture(2, 1, PNG_COLOR_TYPE_RGB, 8, {1, 2, 3, 250, 251, 252}),
                   kFormatOpaque,
                   {0xFF010203, 0xFFFAFBFC}});
  // The low bytes are dropped without rounding, so blue 0x30FF still gives 0x30.
  cases.push_back({"rgb16",
                   Picture(1, 1, PNG_COLOR_TYPE_RGB, 16, {0x10, 0, 0x20, 0, 0x30, 0xFF}),
                   kFormatOpaque,
                   {0xFF102030}});
  // Indices 1 and 0 pick (60, 50, 40) = 0x3C3228 and then (9, 8, 7).
  cases.push_back({"palette",
                   Picture(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {1, 0}, {{9, 8, 7}, {60, 50, 40}}),
                   kFormatOpaque,
                   {0xFF3C3228, 0xFF090807}});
  // 0x01 holds the 4-bit indices 0 and 1. The transparency entry {0} makes entry 0 fully
  // transparent, and entry 1 stays opaque because it has no entry. The colour is kept under zero
  // alpha, not multiplied by it.
  cases.push_back({"palette4_trns",
                   Picture(2, 1, PNG_COLOR_TYPE_PALETTE, 4, {0x01}, {{9, 8, 7}, {60, 50, 40}}, {0}),
                   kFormatAlpha,
                   {0x00090807, 0xFF3C3228}});
  // Grey 0x80 with alpha 0x40 is spread to all three colour bytes, and the colour is not
  // multiplied by alpha.
  cases.push_back({"grey_alpha8",
                   Picture(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, {0x80, 0x40}),
                   kFormatAlpha,
                   {0x40808080}});
  cases.push_back({"grey_alpha16",
                   Picture(1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 16, {0x80, 1, 0x40, 2}),
                   kFormatAlpha,
                   {0x40808080}});
  // One pixel wide and two high, so the second expected pixel is on row 1.
  cases.push_back({"rgba8",
                   Picture(1, 2, PNG_COLOR_TYPE_RGB_ALPHA, 8, {1, 2, 3, 4, 5, 6, 7, 0}),
                   kFormatAlpha,
                   {0x04010203, 0x00050607}});
  cases.push_back({"rgba16",
                   Picture(1, 1, PNG_COLOR_TYPE_RGB_ALPHA, 16, {1, 0, 2, 0, 3, 0, 4, 0}),
                   kFormatAlpha,
                   {0x04010203}});
  // The 3 x 3 interlaced picture must come back in plain row order.
  CPngPicture interlaced = Picture(3, 3, PNG_COLOR_TYPE_GRAY, 8, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  interlaced.interlaced = true;
  cases.push_back({"grey8_interlaced", interlaced, kFormatGrey, {1, 2, 3, 4, 5, 6, 7, 8, 9}});
  return cases;
}

TEST(PngTest, EveryColourTypeConvertsToItsSurfaceFormat) {
  for (const CColourCase& c : ColourCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> file = EncodePng(c.picture);
    CSurface surface;
    std::string error;
    ASSERT_FALSE(CPng().Decode(surface, file.data(), file.size(), &error)) << error;
    ASSERT_EQ(surface.GetFormat(), c.format);
    ASSERT_EQ(surface.GetWidth(), c.picture.width);
    ASSERT_EQ(surface.GetHeight(), c.picture.height);
    // Index i maps to (i % width, i / width). In rgba8, i = 1 gives (0, 1).
    for (size_t i = 0; i < c.pixels.size(); ++i) {
      const int32_t x = static_cast<int32_t>(i) % c.picture.width;
      const int32_t y = static_cast<int32_t>(i) / c.picture.width;
      EXPECT_EQ(surface.GetPixel(x, y), c.pixels[i]) << "pixel " << i;
    }
  }
}

TEST(PngTest, BadFilesFailWithAReason) {
  CPngPicture good = Picture(4, 4, PNG_COLOR_TYPE_RGB, 8, std::vector<uint8_t>(48, 99));
  const std::vector<uint8_t> file = EncodePng(good);
  // Dropping the last 20 bytes cuts off the 12-byte IEND chunk and 8 bytes of the chunk before it.
  std::vector<uint8_t> truncated(file.begin(), file.begin() + static_cast<long>(file.size() - 20));
  std::vector<uint8_t> corrupt = file;
  corrupt[corrupt.size() - 20] ^= 0xFF;  // inside IDAT: CRC mismatch
  std::vector<uint8_t> huge = EncodePng(Picture(1, 1, PNG_COLOR_TYPE_GRAY, 8, {0}));
  // IHDR width and height 60000 x 60000 with a fixed CRC.
  const uint8_t size[8] = {0, 0, 0xEA, 0x60, 0, 0, 0xEA, 0x60};
  // Width and height sit at offsets 16 to 23, after the 8-byte signature and the IHDR length and
  // type.
  std::copy(size, size + 8, huge.begin() + 16);
  // The CRC covers the 4-byte chunk type and the 13 data bytes starting at offset 12, so a valid
  // checksum makes only the size cause the failure.
  const uint32_t crc = static_cast<uint32_t>(crc32(crc32(0, nullptr, 0), huge.data() + 12, 17));
  // The CRC is stored big-endian at offsets 29 to 32.
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));
  // Index 5 points past the two palette entries.
  CPngPicture bad_index = Picture(2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 5}, {{1, 2, 3}, {4, 5, 6}});
  std::vector<uint8_t> not_png = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  // A text chunk after IHDR claiming 2 GB: refused before anything is
  // allocated for it.
  std::vector<uint8_t> long_chunk(file.begin(), file.begin() + 33);
  // The big-endian length 0x7600000A is followed by the type and a keyword, and no data follows
  // them.
  const uint8_t text_head[] = {0x76, 0x00, 0x00, 0x0A, 't', 'E', 'X', 't', 'T', 'i', 't', 'l', 'e', 0};
  long_chunk.insert(long_chunk.end(), std::begin(text_head), std::end(text_head));
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"chunk longer than the file", long_chunk},
      {"truncated", truncated},  {"corrupt", corrupt},
      {"huge", huge},            {"palette index", EncodePng(bad_index)},
      {"not png", not_png},      {"empty", {}},
  };
  for (const auto& [name, bytes] : cases) {
    SCOPED_TRACE(name);
    CSurface surface;
    std::string error;
    EXPECT_TRUE(CPng().Decode(surface, bytes.data(), bytes.size(), &error));
    // Each failure must also explain itself, and the text must name PNG.
    EXPECT_NE(error.find("PNG"), std::string::npos);
  }
}

TEST(PngTest, SaveRoundTripsEveryFormatWithComments) {
  for (int32_t format : {kFormatGrey, kFormatOpaque, kFormatAlpha}) {
    SCOPED_TRACE(format);
    CSurface surface;
    ASSERT_FALSE(surface.Create(5, 3, format, 0));
    for (int32_t y = 0; y < 3; ++y) {
      // Every byte of every row, padding included, gets y * 40 + i * 7, wrapped to a byte.
      for (int32_t i = 0; i < surface.GetPitch(); ++i) surface.GetRow(y)[i] = static_cast<uint8_t>(y * 40 + i * 7);
      if (format == kFormatOpaque) {
        // An opaque surface must carry alpha 0xFF for its bytes to compare equal after the round
        // trip.
        for (int32_t x = 0; x < 5; ++x) surface.GetRow(y)[x * 4 + 3] = 0xFF;
      }
    }
    std::vector<uint8_t> bytes;
    // The empty value checks that a comment without text survives the round trip.
    const CPng::Comments comments = {{"Title", "save 1"}, {"empty", ""}};
    ASSERT_FALSE(CPng::Save(surface, bytes, comments));
    CSurface back;
    // A null error pointer is accepted.
    ASSERT_FALSE(CPng().Decode(back, bytes.data(), bytes.size(), nullptr));
    ASSERT_EQ(back.GetFormat(), format);
    for (int32_t y = 0; y < 3; ++y) {
      EXPECT_EQ(0, std::memcmp(back.GetRow(y), surface.GetRow(y), static_cast<size_t>(surface.GetPitch())));
    }
    CPng::Comments read;
    ASSERT_FALSE(CPng::ReadComments(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read, comments);
  }
}

TEST(PngTest, CommentsFailOnTruncationAndWrongSignature) {
  CPngPicture with_text = Picture(1, 1, PNG_COLOR_TYPE_GRAY, 8, {0});
  with_text.texts = {{"k", "v"}};
  std::vector<uint8_t> bytes = EncodePng(with_text);
  CPng::Comments read;
  ASSERT_FALSE(CPng::ReadComments(bytes.data(), bytes.size(), read));
  EXPECT_EQ(read.at("k"), "v");
  // Dropping 13 bytes removes IEND, so the read must fail.
  EXPECT_TRUE(CPng::ReadComments(bytes.data(), bytes.size() - 13, read));  // IEND cut
  // Breaking the signature must also make ReadComments fail.
  bytes[0] = 0;
  EXPECT_TRUE(CPng::ReadComments(bytes.data(), bytes.size(), read));
}

TEST(PngTest, SaveFileReplacesTheFileWhole) {
  const auto dir = std::filesystem::temp_directory_path() / "velmora_png_save";
  // Clears leftovers so that the count at the end sees only this run's files.
  std::filesystem::remove_all(dir);
  const std::string path = (dir / "shot.png").string();
  CSurface surface;
  ASSERT_FALSE(surface.Create(2, 2, kFormatOpaque, 0));
  surface.Fill(0xFF112233);
  ASSERT_FALSE(CPng::SaveFile(surface, path, 2));
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  CSurface back;
  ASSERT_FALSE(CPng().Decode(back, bytes.data(), bytes.size(), nullptr));
  EXPECT_EQ(back.GetPixel(1, 1), 0xFF112233);
  // Exactly one entry must remain, so no other file is left beside the saved one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace velmora
