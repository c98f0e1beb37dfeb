// The one-pass transition kernels: the same bytes as the picture layer's
// normal-mode blend they replace, the rule table's edges, and the SIMD
// versions against the scalar reference on random data.

#include "graphics/transition_blend.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "graphics/blend.h"
#include "layers/surface.h"

namespace velmora {
namespace {

std::vector<uint8_t> RandomBytes(std::mt19937& random, size_t count) {
  std::uniform_int_distribution<int> byte(0, 255);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(byte(random));
  return bytes;
}

// The rule table against its definition, including the hard edge (vague 0)
// and a plain mask (negative vague).
TEST(RuleTable, FollowsTheSoftEdgeFormula) {
  const struct {
    int32_t vague, position, u, alpha;
  } cases[] = {
      {0, 100, 100, 255},  // hard edge: reached
      {0, 100, 101, 0},    // not yet
      {0, -1, 0, 0},       // before the start nothing shows
      {0, 255, 255, 255},  // at the end everything does
      {16, -16, 0, 0},     // the start of a soft wipe
      {16, 271, 255, 255}, // its end
      {16, 100, 84, 255},  // p - v >= u
      {16, 100, 85, 248},  // floor(31 * 256 / 32)
      {16, 100, 100, 128}, // the middle of the edge
      {16, 100, 115, 8},   // floor(1 * 8)
      {16, 100, 116, 0},
      {3, 10, 12, 42},     // floor(1 * 256 / 6)
      {-1, 0, 77, 77},     // a plain mask
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MakeRuleTable(c.vague, c.position)[static_cast<size_t>(c.u)], c.alpha)
        << "v=" << c.vague << " p=" << c.position << " u=" << c.u;
  }
}

// The crossfade is the opaque transition picture drawn at the layer's
// opacity; the rule wipe is that picture with the rule's alpha. Both must
// give exactly what the normal-mode blend gives, at every opacity.
TEST(TransitionKernels, EqualTheNormalModeBlendOfThePictureLayer) {
  std::mt19937 random(11);
  constexpr int32_t kCount = 301;
  const std::vector<uint8_t> old_row = RandomBytes(random, kCount * 4);
  std::vector<uint8_t> new_row = RandomBytes(random, kCount * 4);
  const std::vector<uint8_t> rule = RandomBytes(random, kCount);
  for (int32_t alpha : {0, 1, 64, 127, 128, 200, 254, 255}) {
    SCOPED_TRACE(alpha);
    CBlendParams params;
    params.mode = 0;
    params.alpha = alpha;
    params.source_kind = kFormatOpaque;
    std::vector<uint8_t> expected = old_row;
    BlendRowScalar(params, expected.data(), new_row.data(), kCount);
    std::vector<uint8_t> actual = old_row;
    CrossfadeRowScalar(actual.data(), actual.data(), new_row.data(), kCount, alpha);
    for (int32_t i = 0; i < kCount * 4; ++i) {
      // Below full opacity the fourth byte of the target stays.
      if (i % 4 == 3 && alpha < 255) continue;
      ASSERT_EQ(actual[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]) << i;
    }

    for (const auto& [vague, position] : {std::pair{16, 90}, std::pair{0, 128}, std::pair{-1, 0}}) {
      const RuleTable table = MakeRuleTable(vague, position);
      std::vector<uint8_t> masked = new_row;
      for (int32_t x = 0; x < kCount; ++x) masked[static_cast<size_t>(x * 4 + 3)] = table[rule[static_cast<size_t>(x)]];
      params.source_kind = kFormatAlpha;
      expected = old_row;
      BlendRowScalar(params, expected.data(), masked.data(), kCount);
      actual = old_row;
      RuleRowScalar(actual.data(), actual.data(), new_row.data(), rule.data(), table, kCount, alpha);
      for (int32_t i = 0; i < kCount * 4; ++i) {
        if (i % 4 == 3) continue;
        ASSERT_EQ(actual[static_cast<size_t>(i)], expected[static_cast<size_t>(i)]) << i << " v=" << vague;
      }
    }
  }
}

// Every SIMD level gives the scalar bytes, in place and into a separate
// target, at lengths that leave a remainder for the scalar tail.
TEST(TransitionKernels, SimdGivesTheScalarBytes) {
  std::mt19937 random(5);
  const int32_t best = GetSimdLevel();
  for (int32_t count : {1, 7, 8, 33, 1920}) {
    const std::vector<uint8_t> old_row = RandomBytes(random, static_cast<size_t>(count) * 4);
    const std::vector<uint8_t> new_row = RandomBytes(random, static_cast<size_t>(count) * 4);
    std::vector<uint8_t> rule = RandomBytes(random, static_cast<size_t>(count));
    // Runs of 0 and 255 as in real rule images, where whole blocks are
    // shown or hidden.
    for (int32_t x = 0; x < count / 3; ++x) rule[static_cast<size_t>(x)] = 0;
    for (int32_t x = count / 3; x < 2 * count / 3; ++x) rule[static_cast<size_t>(x)] = 255;
    for (int32_t alpha : {0, 1, 100, 128, 254, 255}) {
      for (const auto& [vague, position] : {std::pair{8, 120}, std::pair{0, 64}, std::pair{-1, 0}, std::pair{64, 300}}) {
        const RuleTable table = MakeRuleTable(vague, position);
        std::vector<uint8_t> fade_expected(old_row.size()), rule_expected(old_row.size());
        CrossfadeRowScalar(fade_expected.data(), old_row.data(), new_row.data(), count, alpha);
        RuleRowScalar(rule_expected.data(), old_row.data(), new_row.data(), rule.data(), table, count, alpha);
        for (int32_t level = 1; level <= best; ++level) {
          SCOPED_TRACE(testing::Message() << "level " << level << " count " << count << " alpha " << alpha
                                          << " v " << vague << " p " << position);
          SetSimdLevel(level);
          std::vector<uint8_t> separate(old_row.size());
          CrossfadeRow(separate.data(), old_row.data(), new_row.data(), count, alpha);
          std::vector<uint8_t> in_place = old_row;
          CrossfadeRow(in_place.data(), in_place.data(), new_row.data(), count, alpha);
          EXPECT_EQ(separate, fade_expected);
          EXPECT_EQ(in_place, fade_expected);
          RuleRow(separate.data(), old_row.data(), new_row.data(), rule.data(), table, count, alpha);
          in_place = old_row;
          RuleRow(in_place.data(), in_place.data(), new_row.data(), rule.data(), table, count, alpha);
          EXPECT_EQ(separate, rule_expected);
          EXPECT_EQ(in_place, rule_expected);
          SetSimdLevel(best);
        }
      }
    }
  }
}

}  // namespace
}  // namespace velmora
