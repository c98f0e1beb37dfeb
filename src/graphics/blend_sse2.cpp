// The SSE2 blend kernels (four pixels per step).

#include <emmintrin.h>

#include <cstring>

#include "graphics/blend.h"

namespace velmora {

namespace {

using V = __m128i;
constexpr int32_t kPixels = 4;
inline V Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const V*>(p)); }
inline void Store(uint8_t* p, V v) { _mm_storeu_si128(reinterpret_cast<V*>(p), v); }
inline V Zero() { return _mm_setzero_si128(); }
inline V Set16(int v) { return _mm_set1_epi16(static_cast<int16_t>(v)); }
inline V Set32(int32_t v) { return _mm_set1_epi32(v); }
inline V Lo(V v, V zero) { return _mm_unpacklo_epi8(v, zero); }
inline V Hi(V v, V zero) { return _mm_unpackhi_epi8(v, zero); }
inline V Pack(V lo, V hi) { return _mm_packus_epi16(lo, hi); }
inline V Mul(V x, V y) { return _mm_mullo_epi16(x, y); }
inline V Add(V x, V y) { return _mm_add_epi16(x, y); }
inline V Sub(V x, V y) { return _mm_sub_epi16(x, y); }
inline V Shr8(V x) { return _mm_srli_epi16(x, 8); }
inline V And(V x, V y) { return _mm_and_si128(x, y); }
inline V CmpEq32(V x, V y) { return _mm_cmpeq_epi32(x, y); }
// Where mask bits are set take `x`, elsewhere `y`.
inline V Select(V mask, V x, V y) { return _mm_or_si128(_mm_and_si128(mask, x), _mm_andnot_si128(mask, y)); }
inline V AlphaOf(V x) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(x, 0xFF), 0xFF); }

inline V Set8(int v) { return _mm_set1_epi8(static_cast<char>(v)); }
inline bool AllSet(V mask) { return _mm_movemask_epi8(mask) == 0xFFFF; }
inline V SubU8(V x, V y) { return _mm_sub_epi8(x, y); }
inline V SubsU8(V x, V y) { return _mm_subs_epu8(x, y); }
inline V MinU8(V x, V y) { return _mm_min_epu8(x, y); }

#include "graphics/blend_simd.inl"

}  // namespace

bool BlendRectSse2(const CBlendParams& params, uint8_t* target, int64_t target_pitch, const uint8_t* source,
                   int64_t source_pitch, int32_t width, int32_t height) {
  return BlendRectImpl(params, target, target_pitch, source, source_pitch, width, height);
}

}  // namespace velmora
