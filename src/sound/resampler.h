#pragma once
// CResampler: converts a stream of stereo frames from one rate to another
// with a Kaiser-windowed sinc filter (8 zero crossings each side, the cutoff
// lowered to the output's Nyquist frequency when converting down). Frames
// are pulled from the caller as they are needed; it keeps only a small
// history and never allocates after construction.

#include <array>
#include <cstddef>
#include <cstdint>

namespace velmora {

class CResampler {
 public:
  static constexpr int32_t kZeroCrossings = 8;

  CResampler(int32_t input_rate, int32_t output_rate);

  // Adds `frames` output frames to `out` (interleaved left, right) scaled by
  // the gains. `pull(left, right)` delivers the next input frame and answers
  // false when there is none (silence is used from then on).
  template <typename Pull>
  void Process(float* out, int32_t frames, float left_gain, float right_gain, Pull&& pull);

 private:
  static constexpr int32_t kHistory = 512;  // a power of two above the widest filter
  // The filter's value at distance `u` input frames.
  float Weight(double u) const;

  const float* m_table;
  std::size_t m_table_size;
  double m_step;      // input frames per output frame
  double m_cutoff;    // 1, or output rate / input rate when converting down
  double m_width;     // half the filter's length in input frames
  double m_time = 0;  // input position of the next output frame
  int64_t m_newest = -1;
  std::array<float, kHistory * 2> m_history{};
};

template <typename Pull>
void CResampler::Process(float* out, int32_t frames, float left_gain, float right_gain,
                         Pull&& pull) {
  for (int32_t i = 0; i < frames; ++i) {
    const int64_t last = static_cast<int64_t>(m_time + m_width);
    while (m_newest < last) {
      ++m_newest;
      float l = 0, r = 0;
      if (!pull(l, r)) l = r = 0;
      const std::size_t at = static_cast<std::size_t>(m_newest & (kHistory - 1)) * 2;
      m_history[at] = l;
      m_history[at + 1] = r;
    }
    int64_t first = static_cast<int64_t>(m_time - m_width);
    if (first < 0) first = 0;
    float sum_l = 0, sum_r = 0;
    for (int64_t k = first; k <= last; ++k) {
      const float w = Weight(m_time - static_cast<double>(k));
      const std::size_t at = static_cast<std::size_t>(k & (kHistory - 1)) * 2;
      sum_l += w * m_history[at];
      sum_r += w * m_history[at + 1];
    }
    out[2 * i] += sum_l * left_gain;
    out[2 * i + 1] += sum_r * right_gain;
    m_time += m_step;
  }
}

}  // namespace velmora
