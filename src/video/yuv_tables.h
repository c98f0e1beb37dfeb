#pragma once
// CYuvTables: full-range BT.601 Y'CbCr to BGR in 16.16 fixed point, rounded:
// R = Y + 1.402 (Cr - 128), G = Y - 0.34414 (Cb - 128) - 0.71414 (Cr - 128),
// B = Y + 1.772 (Cb - 128). The tables are built once per process.

#include <algorithm>
#include <array>
#include <cstdint>

namespace velmora {

class CYuvTables {
 public:
  static const CYuvTables& Get() {
    static const CYuvTables tables;
    return tables;
  }

  // Writes B, G, R at `out`.
  void ToBgr(int32_t y, uint8_t cb, uint8_t cr, uint8_t* out) const {
    out[0] = Clamp(y + m_b[cb]);
    out[1] = Clamp(y + ((m_g1[cb] + m_g2[cr]) >> 16));
    out[2] = Clamp(y + m_r[cr]);
  }

 private:
  CYuvTables() {
    for (int32_t i = 0; i < 256; ++i) {
      const auto at = static_cast<size_t>(i);
      m_r[at] = (91881 * i - 11728000) >> 16;
      m_b[at] = (116130 * i - 14831872) >> 16;
      m_g1[at] = 2919552 - 22553 * i;
      m_g2[at] = 5990656 - 46802 * i;
    }
  }
  static uint8_t Clamp(int32_t value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

  std::array<int32_t, 256> m_r{};
  std::array<int32_t, 256> m_b{};
  std::array<int32_t, 256> m_g1{};
  std::array<int32_t, 256> m_g2{};
};

}  // namespace velmora
