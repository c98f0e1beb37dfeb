// The scalar reference of the blend kernels and the dispatch to the SIMD
// versions. Formulas work per colour byte with arithmetic shifts (>> 8 is
// floor(x / 256)) and clamp at 255; on an opaque target the fourth byte is
// left alone except when an opaque source at full opacity is copied.

#include "graphics/blend.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace velmora {

// SIMD versions (blend_sse2.cpp, blend_avx2.cpp): false for a case they do
// not cover (the scalar code does it then).
bool BlendRectSse2(const CBlendParams& params, uint8_t* target, int64_t target_pitch, const uint8_t* source,
                   int64_t source_pitch, int32_t width, int32_t height);
bool BlendRectAvx2(const CBlendParams& params, uint8_t* target, int64_t target_pitch, const uint8_t* source,
                   int64_t source_pitch, int32_t width, int32_t height);

namespace {

// 0 off x86; on x86, 1 as the base, 2 with AVX2, 3 with AVX-512F and BW. BlendRect treats 3 like
// 2.
int32_t DetectSimdLevel() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  if (__builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw")) return 3;
  if (__builtin_cpu_supports("avx2")) return 2;
  return 1;
#else
  return 0;
#endif
}

std::atomic<int32_t>& SimdLevel() {
  // Detected once on first use; atomic so a level set from one thread is seen by blends on others.
  static std::atomic<int32_t> level{DetectSimdLevel()};
  return level;
}

inline int Clamp(int v) { return v > 255 ? 255 : v; }

// The mode colour of one byte at full strength (used on targets with alpha).
inline int ModeColour(int mode, int s, int d) {
  // Mode 4 with s = d = 128 gives 128 + 128 − 64 = 192; mode 2 with s = 128, d = 200 gives 100.
  switch (mode) {
    case 1:
      return Clamp(d + s);
    case 4:
      return Clamp(d + s - d * s / 256);
    case 2:
      return (s * d) >> 8;
    default:
      return s;
  }
}

// One byte on an opaque target. `opaque`: the source kind is 1.
inline int BlendByte(int mode, bool opaque, bool full, int A, int s, int d, int sa) {
  switch (mode) {
    case 0:
    case 3:
      // Mode 3 ignores source alpha. With A = 128, s = 200, d = 100: 100 + ((128 × 100) >> 8) =
      // 150.
      if (opaque || mode == 3) return full ? s : d + ((A * (s - d)) >> 8);
      return full ? d + ((sa * (s - d)) >> 8) : d + ((sa * ((A * (s - d)) >> 8)) >> 8);
    case 1:
      if (opaque) return Clamp(full ? d + s : d + ((A * s) >> 8));
      return Clamp(full ? d + s * sa / 256 : d + ((sa * ((A * s) >> 8)) >> 8));
    case 4: {
      int t;
      if (opaque) {
        if (full) return Clamp(d + s - d * s / 256);
        t = (A * s) >> 8;
        return Clamp(d + t - ((d * t) >> 8));
      }
      t = full ? s * sa / 256 : (sa * ((A * s) >> 8)) >> 8;
      return Clamp(full ? d + t - d * t / 256 : d + t - ((d * t) >> 8));
    }
    case 2:
      // Partial opacity pulls the multiplier toward 255: s = 0, A = 128, d = 200 gives a factor of
      // 255 − 127 = 128, so 200 × 128 >> 8 = 100.
      if (opaque) return full ? (s * d) >> 8 : (d * (255 - ((A * (255 - s)) >> 8))) >> 8;
      return full ? (d * (255 - (((255 - s) * sa) >> 8))) >> 8
                  : (d * (255 - ((sa * ((A * (255 - s)) >> 8)) >> 8))) >> 8;
    default:
      return d;
  }
}

void BlendOpaqueTarget(const CBlendParams& p, uint8_t* t, const uint8_t* s, int32_t count) {
  const bool opaque = p.source_kind == 1;
  const bool full = p.alpha >= 255;
  const int A = p.alpha;
  for (int32_t i = 0; i < count; ++i, t += 4, s += 4) {
    const int sa = s[3];
    // Mode 3 skips pixels whose colour bytes equal the low 24 bits of color_key; other modes skip
    // fully transparent pixels unless the source kind is 1.
    if (p.mode == 3) {
      const uint32_t rgb = s[0] | (uint32_t{s[1]} << 8) | (uint32_t{s[2]} << 16);
      if (rgb == (p.color_key & 0xFFFFFF)) continue;
    } else if (!opaque && sa == 0) {
      continue;
    }
    // The only case that also writes the fourth byte, copying the source's.
    if ((p.mode == 0) && opaque && full) {
      std::memcpy(t, s, 4);
      continue;
    }
    // Only the three colour bytes change, so the target's fourth byte survives.
    for (int c = 0; c < 3; ++c) t[c] = static_cast<uint8_t>(BlendByte(p.mode, opaque, full, A, s[c], t[c], sa));
  }
}

// Straight-alpha "over" of colour `src` with effective alpha f onto a
// pixel with alpha.
inline void Over(uint8_t* t, const int* src, int f) {
  const int da = t[3];
  // The resulting alpha is da·(1 − f) + f in 8-bit steps: da = 0, f = 128 gives 128. It is 0 only
  // when both are 0, and then the pixel is left unchanged.
  const int g = ((da * (255 - f)) >> 8) + f;
  if (g == 0) return;
  for (int c = 0; c < 3; ++c) {
    const int x = (((t[c] * da / 256) * (255 - f)) >> 8) + ((f * src[c]) >> 8);
    // Dividing by g/255 turns the premultiplied sum back into straight colour, capped at 255.
    t[c] = static_cast<uint8_t>(std::min(255.0, x / (g / 255.0)));
  }
  t[3] = static_cast<uint8_t>(g);
}

void BlendAlphaTarget(const CBlendParams& p, uint8_t* t, const uint8_t* s, int32_t count) {
  // Colour-key blending treats each pixel that passes the key as fully opaque.
  const bool opaque = p.source_kind == 1 || p.mode == 3;
  const bool full = p.alpha >= 255;
  const int A = p.alpha;
  for (int32_t i = 0; i < count; ++i, t += 4, s += 4) {
    const int sa = opaque ? 255 : s[3];
    if (p.mode == 3) {
      const uint32_t rgb = s[0] | (uint32_t{s[1]} << 8) | (uint32_t{s[2]} << 16);
      if (rgb == (p.color_key & 0xFFFFFF)) continue;
    } else if (sa == 0) {
      continue;
    }
    const int da = t[3];
    int colour[3];
    for (int c = 0; c < 3; ++c) {
      colour[c] = s[c];
      if (p.mode == 1 || p.mode == 2 || p.mode == 4) {
        // The mode colour is weighted by the target's alpha: at da = 0 the colour is s·255/256,
        // close to the plain source, and at da = 255 it is mostly the mode result.
        colour[c] = da * ModeColour(p.mode, s[c], t[c]) / 256 + s[c] * (255 - da) / 256;
      }
    }
    // Replaces the pixel and makes it fully opaque.
    if (opaque && full) {
      for (int c = 0; c < 3; ++c) t[c] = static_cast<uint8_t>(colour[c]);
      t[3] = 255;
      continue;
    }
    if (full && (p.mode == 0 || p.mode == 3)) {
      const double l = (255 - sa) / 255.0;
      const double m = da * l + sa;
      // Both alphas are near 0, so nothing would be visible and the pixel is left alone.
      if (m < 0.5) continue;
      for (int c = 0; c < 3; ++c) {
        const double v = (sa / 255.0 * colour[c] + da / 255.0 * l * t[c]) / (m / 255.0);
        t[c] = static_cast<uint8_t>(std::min(255.0, v));
      }
      t[3] = static_cast<uint8_t>(m);
      continue;
    }
    // Effective alpha: the layer alpha for opaque sources, the pixel alpha at full strength,
    // otherwise their product.
    const int f = opaque ? A : full ? sa : (A * sa) >> 8;
    Over(t, colour, f);
  }
}

}  // namespace

void BlendRowScalar(const CBlendParams& params, uint8_t* target, const uint8_t* source,
                    int32_t count) {
  // Nothing is drawn for an empty row, zero layer alpha or source kind 0.
  if (count <= 0 || params.alpha <= 0) return;
  if (params.source_kind == 0) return;
  // Format 2 is a target with alpha; any other format is treated as opaque.
  if (params.target_format == 2) {
    BlendAlphaTarget(params, target, source, count);
  } else {
    BlendOpaqueTarget(params, target, source, count);
  }
}

void BlendRect(const CBlendParams& params, uint8_t* target, int64_t target_pitch, const uint8_t* source,
               int64_t source_pitch, int32_t width, int32_t height) {
  // The same early exits as the row routine, taken before the SIMD kernels are tried.
  if (width <= 0 || height <= 0 || params.source_kind == 0 || params.alpha <= 0) return;
  const int32_t level = SimdLevel().load(std::memory_order_relaxed);
  // A kernel returns false for a case it does not cover. At level 2 or 3 a refusal by AVX2 goes
  // straight to the scalar loop, skipping SSE2.
  if (level >= 2 && BlendRectAvx2(params, target, target_pitch, source, source_pitch, width, height)) return;
  if (level == 1 && BlendRectSse2(params, target, target_pitch, source, source_pitch, width, height)) return;
  for (int32_t y = 0; y < height; ++y, target += target_pitch, source += source_pitch) {
    BlendRowScalar(params, target, source, width);
  }
}

void BlendRow(const CBlendParams& params, uint8_t* target, const uint8_t* source, int32_t count) {
  // Pitches of 0 with height 1 make this a single row.
  BlendRect(params, target, 0, source, 0, count, 1);
}

int32_t GetSimdLevel() { return SimdLevel().load(); }

// Clamped to the detected level, so an unsupported instruction set cannot be chosen; negative
// values become 0.
void SetSimdLevel(int32_t level) { SimdLevel().store(std::clamp(level, 0, DetectSimdLevel())); }

void ApplyColorEffects(uint8_t* p, int32_t count, bool negative, bool grayscale,
                       uint32_t multiply) {
  // Tinting is skipped when the colour bytes of multiply are all 255.
  const bool tint = (multiply & 0xFFFFFF) != 0xFFFFFF;
  if (!negative && !grayscale && !tint) return;
  const int m[3] = {static_cast<int>(multiply & 0xFF), static_cast<int>((multiply >> 8) & 0xFF),
                    static_cast<int>((multiply >> 16) & 0xFF)};
  for (int32_t i = 0; i < count; ++i, p += 4) {
    if (negative) {
      p[0] = static_cast<uint8_t>(255 - p[0]);
      p[1] = static_cast<uint8_t>(255 - p[1]);
      p[2] = static_cast<uint8_t>(255 - p[2]);
    }
    if (grayscale) {
      // The weights add up to 65536, so y is a rounded weighted mean; byte 2 weighs most after
      // byte 1. Inversion comes first and tinting last.
      const uint8_t y = static_cast<uint8_t>((19589 * p[2] + 38444 * p[1] + 7503 * p[0] + 32768) >> 16);
      p[0] = p[1] = p[2] = y;
    }
    if (tint) {
      for (int c = 0; c < 3; ++c) {
        const int v = p[c] * m[c] + 128;
        // (v + (v >> 8)) >> 8 approximates v / 255: p = m = 255 gives v = 65153 and a result of
        // 255, so white times white stays white.
        p[c] = static_cast<uint8_t>((v + (v >> 8)) >> 8);
      }
    }
  }
}

}  // namespace velmora
