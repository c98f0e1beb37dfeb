#pragma once
// Exact comparison of glyph pixels with golden PNG files in
// tests/fonts/golden/. On a mismatch the actual picture and a difference
// picture (red where pixels differ) are written next to the test program.
// VELMORA_UPDATE_GOLDEN=1 rewrites the golden files instead.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fonts/glyph_cache.h"
#include "graphics/png.h"
#include "storage/encoding.h"

namespace velmora {

// A copy of the glyph's rectangle as a surface of its own.
inline SurfacePtr CopyRegion(const CClippedSurface& glyph) {
  auto copy = std::make_shared<CSurface>();
  const int32_t width = static_cast<int32_t>(glyph.width);
  const int32_t height = static_cast<int32_t>(glyph.height);
  copy->Create(width, height, kFormatAlpha, 0);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = glyph.surface->GetRow(static_cast<int32_t>(glyph.top) + y) +
                         static_cast<std::ptrdiff_t>(glyph.left) * 4;
    std::copy(row, row + width * 4, copy->GetRow(y));
  }
  return copy;
}

inline ::testing::AssertionResult MatchesGolden(const CClippedSurface& glyph,
                                                const std::string& name) {
  if (glyph.IsEmpty()) return ::testing::AssertionFailure() << "no glyph";
  const SurfacePtr actual = CopyRegion(glyph);
  const std::filesystem::path golden =
      std::filesystem::path(VELMORA_SOURCE_DIR) / "tests/fonts/golden" / (name + ".png");
  const char* update = std::getenv("VELMORA_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    CPng::SaveFile(*actual, golden.string(), kEncodingUtf8);
    return ::testing::AssertionSuccess();
  }
  std::ifstream in(golden, std::ios::binary);
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  CSurface expected;
  CPng png;
  const bool loaded = !bytes.empty() && !png.Decode(expected, bytes.data(), bytes.size(), nullptr);
  bool same = loaded && expected.GetWidth() == actual->GetWidth() &&
              expected.GetHeight() == actual->GetHeight();
  CSurface diff;
  diff.Create(actual->GetWidth(), actual->GetHeight(), kFormatAlpha, 0);
  diff.Fill(0xFF000000u);
  int32_t differing = 0;
  for (int32_t y = 0; y < actual->GetHeight(); ++y) {
    for (int32_t x = 0; x < actual->GetWidth(); ++x) {
      // PNG keeps colour where alpha is 0, so the comparison is of all four bytes.
      const int64_t want = loaded ? expected.GetPixel(x, y) : -1;
      const int64_t got = actual->GetPixel(x, y);
      if (want != got) {
        ++differing;
        std::memcpy(diff.GetRow(y) + x * 4, "\x00\x00\xFF\xFF", 4);
      }
    }
  }
  if (same && differing == 0) return ::testing::AssertionSuccess();
  const std::filesystem::path out = std::filesystem::path(VELMORA_BINARY_DIR) / "golden_out";
  std::filesystem::create_directories(out);
  CPng::SaveFile(*actual, (out / (name + "_actual.png")).string(), kEncodingUtf8);
  CPng::SaveFile(diff, (out / (name + "_diff.png")).string(), kEncodingUtf8);
  return ::testing::AssertionFailure()
         << name << ": " << (loaded ? std::to_string(differing) + " pixels differ" : "no golden")
         << "; actual and difference written to " << out;
}

}  // namespace velmora
