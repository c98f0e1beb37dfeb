// The SIMD bilinear row, written once over the vector operations that
// resample_sse2.cpp and resample_avx2.cpp define (one 128-bit lane of four
// pixels, or two lanes of four). Positions run in 32-bit lanes, weights and
// channel products in 16-bit lanes: every product is at most 255 * 256, so
// the 16-bit multiplies are exact and the bytes equal the scalar code.
// Included inside an anonymous namespace.

int32_t BilinearRowImpl(const CResampleRow& row, uint8_t* out, int32_t count) {
  const int32_t n = count / kPixels * kPixels;
  if (n == 0) return 0;
  // The positions must fit the 32-bit lanes; they move linearly, so the
  // first and the last decide.
  constexpr int64_t kLimit = int64_t{1} << 31;
  const int64_t last_x = row.x + row.step_x * (n - 1);
  const int64_t last_y = row.y + row.step_y * (n - 1);
  if (row.x < 0 || row.y < 0 || last_x < 0 || last_y < 0 || row.x >= kLimit || row.y >= kLimit ||
      last_x >= kLimit || last_y >= kLimit || row.step_x * kPixels >= kLimit ||
      row.step_x * kPixels <= -kLimit || row.step_y * kPixels >= kLimit ||
      row.step_y * kPixels <= -kLimit) {
    return 0;
  }
  // Byte offsets into the source must fit 32 bits as well.
  const int64_t max_x = std::max(row.x, last_x) >> 16, max_y = std::max(row.y, last_y) >> 16;
  if (row.pitch <= 0 || (max_y + 1) * row.pitch + (max_x + 2) * 4 >= kLimit) return 0;
  V vx = Ramp(row.x, row.step_x);
  V vy = Ramp(row.y, row.step_y);
  const V step_x = Set32(static_cast<int32_t>(row.step_x * kPixels));
  const V step_y = Set32(static_cast<int32_t>(row.step_y * kPixels));
  const V low_byte = Set32(0xFF);
  const V c255 = Set32(255);
  const V c256 = Set32(256);
  const V one16 = Set16(1);
  const V one32 = Set32(1);
  const V zero = Zero();
  const V alpha_or = Set32(static_cast<int32_t>(row.alpha_or));
  CAddresses addresses(row, n);
  for (int32_t i = 0; i < n; i += kPixels) {
    addresses.Next(vx, vy);
    // Weights, interleaved per pixel: [w00, w10] and [w01, w11] in each
    // 32-bit lane.
    const V fx = And(Srli32(vx, 8), low_byte);
    const V fy = And(Srli32(vy, 8), low_byte);
    const V wx = Or(Sub32(c255, fx), Slli32(fx, 16));
    const V top_y = Sub32(c256, fy);
    const V bottom_y = Add32(fy, one32);
    const V w_top = Add16(Srli16(Mul16(wx, Or(top_y, Slli32(top_y, 16))), 8), one16);
    const V w_bottom = Add16(Srli16(Mul16(wx, Or(bottom_y, Slli32(bottom_y, 16))), 8), one16);
    vx = Add32(vx, step_x);
    vy = Add32(vy, step_y);
    // Per pixel g (and g + 4 in the upper lane): [w00 x4, w10 x4].
    const V wt01 = Unpack16Lo(w_top, w_top), wt23 = Unpack16Hi(w_top, w_top);
    const V wb01 = Unpack16Lo(w_bottom, w_bottom), wb23 = Unpack16Hi(w_bottom, w_bottom);
    // Each pixel's two neighbours side by side, widened to 16 bits.
    const V t01 = addresses.Gather(0, 0), t23 = addresses.Gather(2, 0);
    const V b01 = addresses.Gather(0, row.pitch), b23 = addresses.Gather(2, row.pitch);
    // Bytes unpacked into the high half of 16-bit lanes are c * 256, so the
    // high half of the product with a weight is exactly (c * w) >> 8.
    auto sample = [&](V t, V b, V wt, V wb) { return Add16(MulHi16(t, wt), MulHi16(b, wb)); };
    const V s0 = sample(Unpack8Lo(zero, t01), Unpack8Lo(zero, b01), Unpack32Lo(wt01, wt01), Unpack32Lo(wb01, wb01));
    const V s1 = sample(Unpack8Hi(zero, t01), Unpack8Hi(zero, b01), Unpack32Hi(wt01, wt01), Unpack32Hi(wb01, wb01));
    const V s2 = sample(Unpack8Lo(zero, t23), Unpack8Lo(zero, b23), Unpack32Lo(wt23, wt23), Unpack32Lo(wb23, wb23));
    const V s3 = sample(Unpack8Hi(zero, t23), Unpack8Hi(zero, b23), Unpack32Hi(wt23, wt23), Unpack32Hi(wb23, wb23));
    // Left and right halves summed: four channels per pixel.
    const V r01 = Add16(Unpack64Lo(s0, s1), Unpack64Hi(s0, s1));
    const V r23 = Add16(Unpack64Lo(s2, s3), Unpack64Hi(s2, s3));
    Store(out + int64_t{i} * 4, Or(PackUs16(r01, r23), alpha_or));
  }
  return n;
}
