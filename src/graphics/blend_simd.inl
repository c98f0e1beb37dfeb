// The SIMD blend kernels for opaque targets, written once over a small set
// of vector operations that blend_sse2.cpp and blend_avx2.cpp define (each in
// its own translation unit with internal linkage, so the two instruction sets
// never mix). Bytes are widened to 16-bit lanes; every intermediate value of
// the formulas stays within 0-65535, so the results equal the scalar code.
// Included inside an anonymous namespace.

// One kind of blend (mode, source kind, full opacity fixed at compile time,
// so the per-pixel code has no branches on them) over a rectangle; the
// pixels after the last whole vector of a row go to the scalar code.
template <int kMode, bool kOpaque, bool kFull>
void BlendRectKind(const CBlendParams& p, uint8_t* target, int64_t target_pitch, const uint8_t* source,
                   int64_t source_pitch, int32_t width, int32_t height) {
  const int32_t n = width / kPixels * kPixels;
  const V a = Set16(p.alpha);
  const V inv_a = Set16(255 - p.alpha);
  const V c255 = Set16(255);
  const V alpha_bytes = Set32(static_cast<int32_t>(0xFF000000u));
  const V zero = Zero();
  const V ones = Set8(1);
  // One half (16-bit lanes) of the formula.
  auto half = [&](V s16, V d16) -> V {
    const V sa16 = AlphaOf(s16);
    if constexpr (kMode == 0) {
      if constexpr (kOpaque) return Shr8(Add(Add(Mul(d16, inv_a), Mul(s16, a)), d16));
      if constexpr (!kFull) s16 = Shr8(Add(Add(Mul(d16, inv_a), Mul(s16, a)), d16));
      return Shr8(Add(Add(Mul(d16, Sub(c255, sa16)), Mul(s16, sa16)), d16));
    } else if constexpr (kMode == 1) {
      if constexpr (kOpaque) return kFull ? Add(d16, s16) : Add(d16, Shr8(Mul(a, s16)));
      return kFull ? Add(d16, Shr8(Mul(s16, sa16))) : Add(d16, Shr8(Mul(sa16, Shr8(Mul(a, s16)))));
    } else if constexpr (kMode == 4) {
      V t16;
      if constexpr (kOpaque) {
        t16 = kFull ? s16 : Shr8(Mul(a, s16));
      } else {
        t16 = kFull ? Shr8(Mul(s16, sa16)) : Shr8(Mul(sa16, Shr8(Mul(a, s16))));
      }
      return Sub(Add(d16, t16), Shr8(Mul(d16, t16)));
    } else {  // 2 multiply
      if constexpr (kOpaque && kFull) return Shr8(Mul(s16, d16));
      V k = Sub(c255, s16);
      if constexpr (!kFull) k = Shr8(Mul(a, k));
      if constexpr (!kOpaque) k = Shr8(Mul(sa16, k));
      return Shr8(Mul(d16, Sub(c255, k)));
    }
  };
  for (int32_t y = 0; y < height; ++y, target += target_pitch, source += source_pitch) {
    uint8_t* t = target;
    const uint8_t* s = source;
    if constexpr (kMode == 0 && kOpaque && kFull) {
      // All four bytes copied.
      std::memcpy(t, s, static_cast<size_t>(width) * 4);
      continue;
    }
    for (int32_t i = 0; i < n; i += kPixels) {
      const V sv = Load(s + i * 4);
      if constexpr (!kOpaque) {
        const V sa = And(sv, alpha_bytes);
        // Wholly transparent: every mode leaves the target as it is.
        if (AllSet(CmpEq32(sa, zero))) continue;
        // Wholly opaque in normal mode at full opacity the formula
        // d + (255 * (s - d) >> 8) is s - 1 where s > d, else s.
        if (kMode == 0 && kFull && AllSet(CmpEq32(sa, alpha_bytes))) {
          const V dv = Load(t + i * 4);
          const V r = SubU8(sv, MinU8(SubsU8(sv, dv), ones));
          Store(t + i * 4, Select(alpha_bytes, dv, r));
          continue;
        }
      }
      const V dv = Load(t + i * 4);
      V r = Pack(half(Lo(sv, zero), Lo(dv, zero)), half(Hi(sv, zero), Hi(dv, zero)));
      r = Select(alpha_bytes, dv, r);
      if constexpr (!kOpaque) r = Select(CmpEq32(And(sv, alpha_bytes), zero), dv, r);
      Store(t + i * 4, r);
    }
    if (n < width) BlendRowScalar(p, t + n * 4, s + n * 4, width - n);
  }
}

template <int kMode>
void BlendRectMode(const CBlendParams& p, uint8_t* t, int64_t tp, const uint8_t* s, int64_t sp, int32_t w,
                   int32_t h) {
  const bool opaque = p.source_kind == 1, full = p.alpha >= 255;
  if (opaque) {
    full ? BlendRectKind<kMode, true, true>(p, t, tp, s, sp, w, h)
         : BlendRectKind<kMode, true, false>(p, t, tp, s, sp, w, h);
  } else {
    full ? BlendRectKind<kMode, false, true>(p, t, tp, s, sp, w, h)
         : BlendRectKind<kMode, false, false>(p, t, tp, s, sp, w, h);
  }
}

// False for the cases left to the scalar code (targets with alpha, the
// colour key).
bool BlendRectImpl(const CBlendParams& p, uint8_t* t, int64_t tp, const uint8_t* s, int64_t sp, int32_t w,
                   int32_t h) {
  if (p.target_format != 1 || p.source_kind == 0) return false;
  switch (p.mode) {
    case 0:
      BlendRectMode<0>(p, t, tp, s, sp, w, h);
      return true;
    case 1:
      BlendRectMode<1>(p, t, tp, s, sp, w, h);
      return true;
    case 2:
      BlendRectMode<2>(p, t, tp, s, sp, w, h);
      return true;
    case 4:
      BlendRectMode<4>(p, t, tp, s, sp, w, h);
      return true;
    default:
      return false;
  }
}
