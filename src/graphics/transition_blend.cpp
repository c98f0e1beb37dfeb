// The scalar reference of the transition kernels and the dispatch to the
// SIMD versions (transition_blend_sse2.cpp, transition_blend_avx2.cpp).

#include "graphics/transition_blend.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/blend.h"

namespace velmora {

// The SIMD versions answer how many leading pixels they handled; the rest
// goes to the scalar code.
int32_t CrossfadeRowSse2(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                         int32_t count, int32_t alpha);
int32_t CrossfadeRowAvx2(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                         int32_t count, int32_t alpha);
int32_t RuleRowSse2(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                    const uint8_t* rule, const RuleTable& table, int32_t count, int32_t alpha);
int32_t RuleRowAvx2(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                    const uint8_t* rule, const RuleTable& table, int32_t count, int32_t alpha);

namespace {

// Rule values at or below position - vague are fully shown, and those at or above position + vague
// not at all; between them the alpha falls linearly by 256 / (2 * vague) per step. With vague 16
// and position 100, u up to 84 gives 255, u 100 gives 16 * 8 = 128, and u 116 and above gives 0.
void FillSoftEdge(RuleTable& table, int32_t vague, int32_t position) {
  // The soft edge is computed with a real scale, as the picture layer's
  // rule alpha is, so both give the same bytes.
  const int64_t v = vague, p = position;
  // With vague 0 the scale is 0, and the table becomes a hard edge: 255 up to position, 0 above.
  const double scale = v > 0 ? 256.0 / (2.0 * static_cast<double>(v)) : 0.0;
  for (int u = 0; u < 256; ++u) {
    uint8_t a = 0;
    if (p - v >= u) {
      a = 255;
    } else if (u < p + v) {
      a = static_cast<uint8_t>(std::min(255.0, std::floor(static_cast<double>(p + v - u) * scale)));
    }
    table.alpha[static_cast<size_t>(u)] = a;
  }
}

}  // namespace

RuleTable MakeRuleTable(int32_t vague, int32_t position) {
  RuleTable table;
  // A negative vague gives the identity table, where each rule value is its own alpha; End in the
  // transition sets -1 this way.
  if (vague < 0) {
    for (int u = 0; u < 256; ++u) table.alpha[static_cast<size_t>(u)] = static_cast<uint8_t>(u);
  } else {
    FillSoftEdge(table, vague, position);
  }
  while (table.full_to < 255 && table.alpha[static_cast<size_t>(table.full_to + 1)] == 255) ++table.full_to;
  while (table.empty_from > 0 && table.alpha[static_cast<size_t>(table.empty_from - 1)] == 0) --table.empty_from;
  // By now full_to has been moved up over any run of 255 after it, and empty_from down over any
  // run of 0 before it.
  return table;
}

void CrossfadeRowScalar(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                        int32_t count, int32_t alpha) {
  if (count <= 0) return;
  // At alpha 0 the old row is kept, and the copy is skipped when target and old row are one
  // buffer, as Compose passes them.
  if (alpha <= 0) {
    if (target != old_row) std::memmove(target, old_row, static_cast<size_t>(count) * 4);
    return;
  }
  // At 255 the new row replaces colour and alpha bytes alike.
  if (alpha >= 255) {
    std::memmove(target, new_row, static_cast<size_t>(count) * 4);
    return;
  }
  for (int32_t i = 0; i < count * 4; i += 4) {
    for (int c = 0; c < 3; ++c) {
      const int d = old_row[i + c];
      // Colour moves by alpha/256 of the difference: old 100, new 200 and alpha 128 give 100 +
      // ((128 * 100) >> 8) = 150.
      target[i + c] = static_cast<uint8_t>(d + ((alpha * (new_row[i + c] - d)) >> 8));
    }
    // In a blend, the alpha byte always comes from the old row.
    target[i + 3] = old_row[i + 3];
  }
}

void RuleRowScalar(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                   const uint8_t* rule, const RuleTable& table, int32_t count, int32_t alpha) {
  if (count <= 0) return;
  if (alpha <= 0) {
    if (target != old_row) std::memmove(target, old_row, static_cast<size_t>(count) * 4);
    return;
  }
  const bool full = alpha >= 255;
  for (int32_t x = 0; x < count; ++x) {
    // The rule byte picks this pixel's alpha from the table.
    const int a = table[rule[x]];
    const int32_t i = x * 4;
    for (int c = 0; c < 3; ++c) {
      const int d = old_row[i + c];
      const int diff = new_row[i + c] - d;
      // Below full opacity, the layer alpha and then the rule alpha are applied, each rounded
      // down: diff 100, alpha 128 and a 255 give (255 * 50) >> 8 = 49.
      const int step = full ? (a * diff) >> 8 : (a * ((alpha * diff) >> 8)) >> 8;
      target[i + c] = static_cast<uint8_t>(d + step);
    }
    target[i + 3] = old_row[i + 3];
  }
}

void CrossfadeRow(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                  int32_t count, int32_t alpha) {
  int32_t done = 0;
  // SIMD runs only for real blends; at 0 and 255 the scalar copy takes the whole row.
  if (alpha > 0 && alpha < 255) {
    const int32_t level = GetSimdLevel();
    if (level >= 2) {
      done = CrossfadeRowAvx2(target, old_row, new_row, count, alpha);
    } else if (level == 1) {
      done = CrossfadeRowSse2(target, old_row, new_row, count, alpha);
    }
  }
  // The scalar code finishes the pixels the SIMD version left, or does the whole row when none
  // ran.
  CrossfadeRowScalar(target + done * 4, old_row + done * 4, new_row + done * 4, count - done,
                     alpha);
}

void RuleRow(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row, const uint8_t* rule,
             const RuleTable& table, int32_t count, int32_t alpha) {
  int32_t done = 0;
  // Full alpha still goes through the SIMD kernels here, because each pixel's rule weight must
  // still be applied.
  if (alpha > 0) {
    const int32_t level = GetSimdLevel();
    if (level >= 2) {
      done = RuleRowAvx2(target, old_row, new_row, rule, table, count, alpha);
    } else if (level == 1) {
      done = RuleRowSse2(target, old_row, new_row, rule, table, count, alpha);
    }
  }
  // The rule row advances one byte per pixel, and the colour rows four.
  RuleRowScalar(target + done * 4, old_row + done * 4, new_row + done * 4, rule + done, table,
                count - done, alpha);
}

}  // namespace velmora
