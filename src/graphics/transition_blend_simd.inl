// The SIMD transition kernels, written once over the vector operations that
// transition_blend_sse2.cpp and transition_blend_avx2.cpp define (each in its
// own translation unit with internal linkage). Bytes are widened to 16-bit
// lanes. The plain lerp d * (256 - a) + s * a stays within 0-65280, so it is
// exact in unsigned lanes; the nested form of a rule wipe under a partial
// opacity takes floor(x * y / 256) of signed values as the high half of
// (x * 128) * (y * 2), which is exact for |x| <= 255 and y <= 255. The
// results equal the scalar code. Included inside an anonymous namespace.

int32_t CrossfadeImpl(uint8_t* t, const uint8_t* o, const uint8_t* s, int32_t count,
                      int32_t alpha) {
  if (alpha <= 0 || alpha >= 255) return 0;
  const int32_t n = count / kPixels * kPixels;
  const V zero = Zero();
  const V a = Set16(alpha);
  const V inv = Set16(256 - alpha);
  const V fourth = Set32(static_cast<int32_t>(0xFF000000u));
  for (int32_t i = 0; i < n; i += kPixels) {
    const V ov = Load(o + i * 4);
    const V sv = Load(s + i * 4);
    const V lo = Shr8(Add(Mul(Lo(ov, zero), inv), Mul(Lo(sv, zero), a)));
    const V hi = Shr8(Add(Mul(Hi(ov, zero), inv), Mul(Hi(sv, zero), a)));
    Store(t + i * 4, Select(fourth, ov, Pack(lo, hi)));
  }
  return n;
}

int32_t RuleImpl(uint8_t* t, const uint8_t* o, const uint8_t* s, const uint8_t* rule,
                 const RuleTable& table, int32_t count, int32_t alpha) {
  if (alpha <= 0) return 0;
  // Blocks of one vector of rule bytes, four groups of pixels each.
  constexpr int32_t kBlock = 4 * kPixels;
  const int32_t n = count / kBlock * kBlock;
  const bool full = alpha >= 255;
  const V zero = Zero();
  const V c256 = Set16(256);
  const V c255 = Set16(255);
  const V a2 = Set16(2 * alpha);
  const V fourth = Set32(static_cast<int32_t>(0xFF000000u));
  const V full_to = Set8(table.full_to < 0 ? 0 : table.full_to > 255 ? 255 : table.full_to);
  const V empty_from = Set8(table.empty_from < 0 ? 0 : table.empty_from > 255 ? 255 : table.empty_from);
  alignas(32) uint8_t alphas[kPixels];
  // One group: the lerp at full opacity, the nested form below it.
  auto blend = [&](int32_t i, V a_lo, V a_hi) {
    const V ov = Load(o + i * 4);
    const V sv = Load(s + i * 4);
    const V o_lo = Lo(ov, zero), o_hi = Hi(ov, zero);
    V lo, hi;
    if (full) {
      lo = Shr8(Add(Mul(o_lo, Sub(c256, a_lo)), Mul(Lo(sv, zero), a_lo)));
      hi = Shr8(Add(Mul(o_hi, Sub(c256, a_hi)), Mul(Hi(sv, zero), a_hi)));
    } else {
      const V t_lo = MulHi(Shl7(Sub(Lo(sv, zero), o_lo)), a2);
      const V t_hi = MulHi(Shl7(Sub(Hi(sv, zero), o_hi)), a2);
      lo = Add(o_lo, MulHi(Shl7(t_lo), Add(a_lo, a_lo)));
      hi = Add(o_hi, MulHi(Shl7(t_hi), Add(a_hi, a_hi)));
    }
    Store(t + i * 4, Select(fourth, ov, Pack(lo, hi)));
  };
  for (int32_t b = 0; b < n; b += kBlock) {
    const V u = Load(rule + b);
    const bool all_full = table.full_to >= 255 || (table.full_to >= 0 && AllSet(CmpEq8(MinU8(u, full_to), u)));
    const bool all_empty =
        table.empty_from <= 0 || (table.empty_from <= 255 && AllSet(CmpEq8(MaxU8(u, empty_from), u)));
    for (int32_t i = b; i < b + kBlock; i += kPixels) {
      if (all_empty) {
        // Nothing of the new picture shows here.
        if (t != o) Store(t + i * 4, Load(o + i * 4));
      } else if (all_full) {
        blend(i, c255, c255);
      } else {
        for (int32_t k = 0; k < kPixels; ++k) alphas[k] = table[rule[i + k]];
        const V av = Spread(alphas);
        blend(i, Lo(av, zero), Hi(av, zero));
      }
    }
  }
  return n;
}
