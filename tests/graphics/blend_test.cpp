/*
 * Tests the pixel blender in three ways: BlendRowScalar against hand-worked pixels for each mode,
 * source kind and target format; BlendRow and BlendRect at every SIMD level against the scalar
 * bytes; and ApplyColorEffects on a few pixels. BlendOne and Params are small helpers that wrap a
 * single 32-bit pixel and fill a CBlendParams. The scalar path is the reference. The SIMD test
 * sets the level just before each vector call and restores the level GetSimdLevel reported right
 * after, so a failed assertion never leaves a lowered level behind.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "graphics/blend.h"

namespace velmora {
namespace {

// Blends one pixel through byte arrays. memcpy keeps the host byte order, so on a little-endian
// machine the word's top byte is byte 3, the alpha byte the cases below rely on.
uint32_t BlendOne(CBlendParams p, uint32_t target, uint32_t source) {
  uint8_t t[4], s[4];
  std::memcpy(t, &target, 4);
  std::memcpy(s, &source, 4);
  BlendRowScalar(p, t, s, 1);
  uint32_t out;
  std::memcpy(&out, t, 4);
  return out;
}

CBlendParams Params(int32_t target_format, int32_t mode, int32_t kind, int32_t alpha,
                    uint32_t key = 0) {
  CBlendParams p;
  p.target_format = target_format;
  p.mode = mode;
  p.source_kind = kind;
  p.alpha = alpha;
  p.color_key = key;
  return p;
}

TEST(BlendTest, FormulasOnAnOpaqueTarget) {
  struct CCase {
    const char* name;
    CBlendParams params;
    uint32_t target, source, expected;
  };
  // Each source and target is a 0xAARRGGBB word. The "multiply white" bytes agree with t * s >> 8:
  // 200 * 255 >> 8 = 199 (0xC7), 100 gives 99, and 1 gives 0.
  const CCase cases[] = {
      // White at A = 128 over black: 255 * 128 >> 8 = 127; the target's
      // fourth byte stays.
      {"normal half", Params(1, 0, 1, 128), 0x11000000, 0xFFFFFFFF, 0x117F7F7F},
      {"normal copy", Params(1, 0, 1, 255), 0x11000000, 0x22010203, 0x22010203},
      {"normal alpha", Params(1, 0, 2, 255), 0x00000000, 0x80FF0000, 0x007F0000},
      {"normal alpha half", Params(1, 0, 2, 128), 0x00000000, 0x80FF0000, 0x003F0000},
      {"normal negative step", Params(1, 0, 1, 128), 0x000000FF, 0x00000000, 0x0000007F},
      {"add saturates", Params(1, 1, 1, 255), 0x00F00010, 0x00200020, 0x00FF0030},
      {"add alpha", Params(1, 1, 2, 255), 0x00000010, 0x80000080, 0x00000050},
      {"screen", Params(1, 4, 1, 255), 0x00808080, 0x00808080, 0x00C0C0C0},
      {"multiply white", Params(1, 2, 1, 255), 0x00C86401, 0x00FFFFFF, 0x00C76300},
      {"multiply alpha zero keeps", Params(1, 2, 2, 255), 0x00C86401, 0x00000000, 0x00C86401},
      {"multiply half", Params(1, 2, 1, 128), 0x00FFFFFF, 0x00000000, 0x007F7F7F},
      {"key skipped whatever alpha", Params(1, 3, 2, 255, 0x123456), 0x00000000, 0xFF123456, 0},
      {"key drawn as opaque", Params(1, 3, 2, 255, 0x123456), 0x77000000, 0x00123457, 0x77123457},
      {"grey source draws nothing", Params(1, 0, 0, 255), 0x00010203, 0xFFFFFFFF, 0x00010203},
      // On a target with alpha: opaque at full opacity copies and makes it
      // opaque; over a transparent pixel the source colour stays.
      {"alpha target copy", Params(2, 0, 1, 255), 0x00000000, 0x00102030, 0xFF102030},
      {"alpha target over empty", Params(2, 0, 2, 255), 0x00000000, 0x80FF0000, 0x80FF0000},
      {"alpha target half", Params(2, 0, 1, 128), 0x00000000, 0x00FF0000, 0x80FD0000},
  };
  // The blend is run again only to print the actual word in hex next to the case name.
  for (const CCase& c : cases) {
    EXPECT_EQ(BlendOne(c.params, c.target, c.source), c.expected) << c.name << std::hex << " got "
                                                                   << BlendOne(c.params, c.target, c.source);
  }
}

TEST(BlendTest, SimdAndScalarGiveIdenticalBytes) {
  // A fixed seed makes every run draw the same bytes, so a failure repeats.
  std::mt19937 random(7);
  const int32_t count = 67;  // not a multiple of the vector width
  std::vector<uint8_t> source(count * 4), target(count * 4);
  // Level 0 is never tried. Each level from 1 up to the detected best is compared with the scalar
  // result.
  const int32_t best = GetSimdLevel();
  for (int32_t level = 1; level <= best; ++level) {
    for (int32_t format : {1, 2}) {
      for (int32_t mode = 0; mode <= 4; ++mode) {
        for (int32_t kind : {1, 2}) {
          for (int32_t alpha : {255, 254, 128, 1}) {
            for (int round = 0; round < 20; ++round) {
              for (auto& b : source) b = static_cast<uint8_t>(random());
              for (auto& b : target) b = static_cast<uint8_t>(random());
              // Some exact 0 and 255 alphas, and whole runs of them (the
              // vector code takes shortcuts there).
              for (int32_t i = 0; i < count; i += 5) source[i * 4 + 3] = (i % 2) ? 0 : 255;
              // Two rounds in three overwrite every alpha. When round % 3 is 1, all alphas are
              // 255. When it is 2, runs of eight alternate: pixels 0–7 get 0 and 8–15 get 255.
              if (round % 3 != 0) {
                for (int32_t i = 0; i < count; ++i) source[i * 4 + 3] = (round % 3 == 1 || (i / 8) % 2) ? 255 : 0;
              }
              // The colour key is the first source pixel's RGB bytes, so key mode meets at least
              // one matching pixel.
              CBlendParams p = Params(format, mode, kind, alpha, source[0] | (source[1] << 8) | (source[2] << 16));
              std::vector<uint8_t> expected = target, actual = target;
              BlendRowScalar(p, expected.data(), source.data(), count);
              SetSimdLevel(level);
              BlendRow(p, actual.data(), source.data(), count);
              SetSimdLevel(best);
              ASSERT_EQ(actual, expected) << "level " << level << " format " << format << " mode " << mode
                                          << " kind " << kind << " alpha " << alpha;
              // A rectangle of three rows at different pitches in the same
              // buffers: 21 pixels wide, the target's rows 22 pixels apart.
              expected = target, actual = target;
              // Pitches are in bytes, 22 * 4 for the target and 21 * 4 for the source. The 22nd
              // pixel of each target row stays as it was, so equality also checks that BlendRect
              // writes nothing past the width.
              for (int32_t y = 0; y < 3; ++y) {
                BlendRowScalar(p, expected.data() + y * 22 * 4, source.data() + y * 21 * 4, 21);
              }
              SetSimdLevel(level);
              BlendRect(p, actual.data(), 22 * 4, source.data(), 21 * 4, 21, 3);
              SetSimdLevel(best);
              ASSERT_EQ(actual, expected) << "rectangle: level " << level << " format " << format << " mode "
                                          << mode << " kind " << kind << " alpha " << alpha;
            }
          }
        }
      }
    }
  }
}

TEST(BlendTest, ColourEffects) {
  // Two pixels: negation turns byte 10 into 245 and leaves the fourth byte, 40, as it was.
  uint8_t px[8] = {10, 20, 30, 40, 255, 255, 255, 7};
  ApplyColorEffects(px, 2, true, false, 0xFFFFFF);
  EXPECT_EQ(px[0], 245);
  EXPECT_EQ(px[3], 40);
  uint8_t white[4] = {255, 255, 255, 9};
  ApplyColorEffects(white, 1, false, true, 0xFFFFFF);
  EXPECT_EQ(white[0], 255);
  // Multiplying white by 0x80 must give 128 and keep the fourth byte, 9.
  ApplyColorEffects(white, 1, false, false, 0x808080);
  EXPECT_EQ(white[0], 128);
  EXPECT_EQ(white[3], 9);
  // Byte 2 is the 0x00FF0000 part of the word, so this pixel is pure red at full alpha.
  uint8_t red[4] = {0, 0, 255, 255};
  ApplyColorEffects(red, 1, false, true, 0xFFFFFF);
  EXPECT_EQ(red[0], 76);  // 0.298912 * 255
}

}  // namespace
}  // namespace velmora
