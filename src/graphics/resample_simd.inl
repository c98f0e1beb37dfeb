// The SIMD bilinear row, written once over the vector operations that
// resample_sse2.cpp and resample_avx2.cpp define (one 128-bit lane of four
// pixels, or two lanes of four). Positions run in 32-bit lanes, weights and
// channel products in 16-bit lanes: every product is at most 255 * 256, so
// the 16-bit multiplies are exact and the bytes equal the scalar code.
// Each neighbour pair (left and right pixel, eight bytes) is read as four
// 16-bit lanes of two channels: moved into the high byte of its lane, a
// channel c is c * 256, and the high half of its product with a weight w is
// exactly (c * w) >> 8. The even channels (blue, red) and the odd ones
// (green, alpha) take the same weights, so no bytes are shuffled.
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
  const V high_bytes = Set16(0xFF00);
  const V max_channel = Set16(255);
  const V alpha_or = Set32(static_cast<int32_t>(row.alpha_or));
  CAddresses addresses(row, n);
  // Two pixels per 128-bit lane from their top and bottom neighbour pairs
  // t and b and the weights [w_left x2, w_right x2] of each: the pixel ends
  // in the low 32 bits of its 64.
  auto pixels = [&](V t, V b, V wt, V wb) {
    V even = Add(MulHiU16(Slli16(t, 8), wt), MulHiU16(Slli16(b, 8), wb));
    V odd = Add(MulHiU16(And(t, high_bytes), wt), MulHiU16(And(b, high_bytes), wb));
    // Left and right neighbour summed.
    even = Add(even, Srli64(even, 32));
    odd = Add(odd, Srli64(odd, 32));
    return Or(Min16(even, max_channel), Slli16(Min16(odd, max_channel), 8));
  };
  for (int32_t i = 0; i < n; i += kPixels) {
    addresses.Next(vx, vy);
    // Weights, interleaved per pixel: [w00, w10] and [w01, w11] in each
    // 32-bit lane.
    const V fx = And(Srli32(vx, 8), low_byte);
    const V fy = And(Srli32(vy, 8), low_byte);
    const V wx = Or(Sub32(c255, fx), Slli32(fx, 16));
    const V top_y = Sub32(c256, fy);
    const V bottom_y = Add32(fy, one32);
    const V w_top = Add(Srli16(Mul(wx, Or(top_y, Slli32(top_y, 16))), 8), one16);
    const V w_bottom = Add(Srli16(Mul(wx, Or(bottom_y, Slli32(bottom_y, 16))), 8), one16);
    vx = Add32(vx, step_x);
    vy = Add32(vy, step_y);
    const V p01 = pixels(addresses.Gather(0, 0), addresses.Gather(0, row.pitch), Unpack16Lo(w_top, w_top),
                         Unpack16Lo(w_bottom, w_bottom));
    const V p23 = pixels(addresses.Gather(2, 0), addresses.Gather(2, row.pitch), Unpack16Hi(w_top, w_top),
                         Unpack16Hi(w_bottom, w_bottom));
    Store(out + int64_t{i} * 4, Or(Even32(p01, p23), alpha_or));
  }
  return n;
}
