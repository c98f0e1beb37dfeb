// The SIMD blend kernels for opaque targets, written once over a small set
// of vector operations that blend_sse2.cpp and blend_avx2.cpp define (each in
// its own translation unit with internal linkage, so the two instruction sets
// never mix). Bytes are widened to 16-bit lanes; every intermediate value of
// the formulas stays within 0-65535, so the results equal the scalar code.
// Included inside an anonymous namespace.

int32_t BlendRowImpl(const CBlendParams& p, uint8_t* t, const uint8_t* s, int32_t count) {
  if (p.target_format != 1 || p.mode == 3 || p.mode < 0 || p.mode > 4 || p.source_kind == 0) {
    return 0;
  }
  const int32_t n = count / kPixels * kPixels;
  const bool opaque = p.source_kind == 1;
  const bool full = p.alpha >= 255;
  const int mode = p.mode;
  const V a = Set16(p.alpha);
  const V inv_a = Set16(255 - p.alpha);
  const V c255 = Set16(255);
  const V alpha_bytes = Set32(static_cast<int32_t>(0xFF000000u));
  const V zero = Zero();
  // One half (16-bit lanes) of the formula; sa16 = the source alpha per lane.
  auto half = [&](V s16, V d16) -> V {
    const V sa16 = AlphaOf(s16);
    switch (mode) {
      case 0:
        if (opaque) return Shr8(Add(Add(Mul(d16, inv_a), Mul(s16, a)), d16));
        if (!full) s16 = Shr8(Add(Add(Mul(d16, inv_a), Mul(s16, a)), d16));
        return Shr8(Add(Add(Mul(d16, Sub(c255, sa16)), Mul(s16, sa16)), d16));
      case 1:
        if (opaque) return full ? Add(d16, s16) : Add(d16, Shr8(Mul(a, s16)));
        return full ? Add(d16, Shr8(Mul(s16, sa16))) : Add(d16, Shr8(Mul(sa16, Shr8(Mul(a, s16)))));
      case 4: {
        V t16;
        if (opaque) {
          t16 = full ? s16 : Shr8(Mul(a, s16));
        } else {
          t16 = full ? Shr8(Mul(s16, sa16)) : Shr8(Mul(sa16, Shr8(Mul(a, s16))));
        }
        return Sub(Add(d16, t16), Shr8(Mul(d16, t16)));
      }
      default: {  // 2 multiply
        if (opaque && full) return Shr8(Mul(s16, d16));
        V k = Sub(c255, s16);
        if (!full) k = Shr8(Mul(a, k));
        if (!opaque) k = Shr8(Mul(sa16, k));
        return Shr8(Mul(d16, Sub(c255, k)));
      }
    }
  };
  if (mode == 0 && opaque && full) {
    std::memcpy(t, s, static_cast<size_t>(n) * 4);
    return n;
  }
  const V ones = Set8(1);
  for (int32_t i = 0; i < n; i += kPixels) {
    const V sv = Load(s + i * 4);
    if (!opaque) {
      const V sa = And(sv, alpha_bytes);
      // Wholly transparent: every mode leaves the target as it is.
      if (AllSet(CmpEq32(sa, zero))) continue;
      // Wholly opaque in normal mode at full opacity the formula
      // d + (255 * (s - d) >> 8) is s - 1 where s > d, else s.
      if (mode == 0 && full && AllSet(CmpEq32(sa, alpha_bytes))) {
        const V dv = Load(t + i * 4);
        const V r = SubU8(sv, MinU8(SubsU8(sv, dv), ones));
        Store(t + i * 4, Select(alpha_bytes, dv, r));
        continue;
      }
    }
    const V dv = Load(t + i * 4);
    V r = Pack(half(Lo(sv, zero), Lo(dv, zero)), half(Hi(sv, zero), Hi(dv, zero)));
    r = Select(alpha_bytes, dv, r);
    if (!opaque) r = Select(CmpEq32(And(sv, alpha_bytes), zero), dv, r);
    Store(t + i * 4, r);
  }
  return n;
}
