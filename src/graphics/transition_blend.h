#pragma once
// Row kernels of a screen transition: the new picture drawn over the old one
// in a single pass, as a crossfade (one opacity for the whole row) or as a
// rule wipe (each pixel's opacity looked up from its rule value). The bytes
// equal those of the picture layer drawn in normal mode (blend.h): the
// crossfade as an opaque source with the layer's opacity, the rule wipe as
// a source whose alpha is the rule's. `target` may be `old_row` itself (the
// old picture already in the back buffer); otherwise the old row is read
// and the result written to `target`. The scalar functions are the
// reference; SSE2 and AVX2 versions follow GetSimdLevel (blend.h).

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

// The opacity of each rule value (0-255) for a wipe at `position` with the
// soft-edge half-width `vague`: 255 where position - vague >= u, then
// floor((position + vague - u) * 256 / (2 * vague)) while u < position +
// vague, else 0. A negative vague uses the rule values unchanged.
// `full_to` and `empty_from` bound the values whose opacity is plainly 255
// (u <= full_to) and 0 (u >= empty_from), so that whole runs of a rule image
// on either side of the soft edge need no look-up.
struct RuleTable {
  std::array<uint8_t, 256> alpha{};
  int32_t full_to = -1;
  int32_t empty_from = 256;
  uint8_t operator[](std::size_t u) const { return alpha[u]; }
};
RuleTable MakeRuleTable(int32_t vague, int32_t position);

// Crossfade with opacity `alpha` (0-255): 0 leaves the old picture, 255
// copies the new one (all four bytes), between them each colour byte is
// d + (alpha * (s - d) >> 8) and the fourth byte stays.
void CrossfadeRow(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                  int32_t count, int32_t alpha);
void CrossfadeRowScalar(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                        int32_t count, int32_t alpha);

// Rule wipe: with a = table[rule[x]], each colour byte is d + (a * (s - d) >> 8)
// at full `alpha`, else d + (a * (alpha * (s - d) >> 8) >> 8); the fourth
// byte stays.
void RuleRow(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row, const uint8_t* rule,
             const RuleTable& table, int32_t count, int32_t alpha);
void RuleRowScalar(uint8_t* target, const uint8_t* old_row, const uint8_t* new_row,
                   const uint8_t* rule, const RuleTable& table, int32_t count, int32_t alpha);

}  // namespace velmora
