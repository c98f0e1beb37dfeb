#pragma once
// Exact comparison of a picture with a golden PNG under tests/graphics/golden/.
// On a mismatch the actual picture and a difference picture (white where the
// colours differ) are written next to the build, in golden_failures/. A
// missing golden file is written from the actual picture and the test fails,
// so that a new scene is looked at before it is committed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/png.h"
#include "layers/surface.h"

namespace velmora {

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The same against `folder`/NAME.png, a folder of the source tree.
inline void ExpectGoldenIn(const std::string& folder, const CSurface& actual,
                           const std::string& name) {
  const auto golden = std::filesystem::path(VELMORA_SOURCE_DIR) / folder / (name + ".png");
  if (!std::filesystem::exists(golden)) {
    ASSERT_FALSE(CPng::SaveFile(actual, golden.string(), 2));
    FAIL() << "wrote the new golden image " << golden << "; look at it and run again";
  }
  const std::vector<uint8_t> bytes = ReadAll(golden);
  CSurface expected;
  ASSERT_FALSE(CPng().Decode(expected, bytes.data(), bytes.size(), nullptr));
  ASSERT_EQ(expected.GetWidth(), actual.GetWidth());
  ASSERT_EQ(expected.GetHeight(), actual.GetHeight());
  CSurface diff;
  diff.Create(actual.GetWidth(), actual.GetHeight(), kFormatGrey, 0);
  int64_t differing = 0;
  for (int32_t y = 0; y < actual.GetHeight(); ++y) {
    for (int32_t x = 0; x < actual.GetWidth(); ++x) {
      // The fourth byte of an opaque picture is not part of it.
      const bool same = (expected.GetPixel(x, y) & 0xFFFFFF) == (actual.GetPixel(x, y) & 0xFFFFFF);
      diff.GetRow(y)[x] = same ? 0 : 255;
      differing += same ? 0 : 1;
    }
  }
  if (differing == 0) return;
  const auto out = std::filesystem::path(VELMORA_BINARY_DIR) / "golden_failures";
  std::filesystem::create_directories(out);
  CPng::SaveFile(actual, (out / (name + ".actual.png")).string(), 2);
  CPng::SaveFile(diff, (out / (name + ".diff.png")).string(), 2);
  ADD_FAILURE() << name << ": " << differing << " pixels differ; see " << out;
}

inline void ExpectGolden(const CSurface& actual, const std::string& name) {
  ExpectGoldenIn("tests/graphics/golden", actual, name);
}

}  // namespace velmora
