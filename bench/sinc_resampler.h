#pragma once
// The engine's former resampler, kept as the benchmarks' reference beside
// libsoxr. CSincResampler: converts a stream of stereo frames from one rate to another
// with a Kaiser-windowed sinc filter (8 zero crossings each side, the cutoff
// lowered to the output's Nyquist frequency when converting down). Frames
// are pulled from the caller as they are needed; it keeps only a small
// history and never allocates after construction.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>
#include <cstddef>
#include <cstdint>

namespace velmora {

class CSincResampler {
 public:
  static constexpr int32_t kZeroCrossings = 8;

  CSincResampler(int32_t input_rate, int32_t output_rate);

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
void CSincResampler::Process(float* out, int32_t frames, float left_gain, float right_gain,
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


namespace sinc_detail {

constexpr int32_t kTableSteps = 512;  // table entries per zero crossing
constexpr double kBeta = 8.6;         // Kaiser window: about -85 dB side lobes

inline double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-12) break;
  }
  return sum;
}

// sinc(v) times the window, for v = 0 ... kZeroCrossings zero crossings.
inline const std::vector<float>& FilterTable() {
  static const std::vector<float> table = [] {
    const int32_t size = CSincResampler::kZeroCrossings * kTableSteps + 2;
    std::vector<float> values(static_cast<size_t>(size), 0.0f);
    const double pi = std::acos(-1.0);
    for (int32_t i = 0; i <= CSincResampler::kZeroCrossings * kTableSteps; ++i) {
      const double v = static_cast<double>(i) / kTableSteps;
      const double sinc = i == 0 ? 1.0 : std::sin(pi * v) / (pi * v);
      const double x = v / CSincResampler::kZeroCrossings;
      const double window = BesselI0(kBeta * std::sqrt(std::max(0.0, 1 - x * x))) / BesselI0(kBeta);
      values[static_cast<size_t>(i)] = static_cast<float>(sinc * window);
    }
    return values;
  }();
  return table;
}

}  // namespace sinc_detail

inline CSincResampler::CSincResampler(int32_t input_rate, int32_t output_rate)
    : m_table(sinc_detail::FilterTable().data()),
      m_table_size(sinc_detail::FilterTable().size()),
      m_step(static_cast<double>(input_rate) / output_rate),
      m_cutoff(input_rate > output_rate ? static_cast<double>(output_rate) / input_rate : 1.0),
      m_width(0) {
  // The history holds the widest filter: extreme ratios get a wider cutoff.
  m_cutoff = std::max(m_cutoff, 2.0 * kZeroCrossings / (kHistory - 8));
  m_width = kZeroCrossings / m_cutoff;
}

inline float CSincResampler::Weight(double u) const {
  const double v = std::fabs(u) * m_cutoff * sinc_detail::kTableSteps;
  const auto index = static_cast<size_t>(v);
  if (index + 1 >= m_table_size) return 0.0f;
  const double fraction = v - static_cast<double>(index);
  const double value = m_table[index] + (m_table[index + 1] - m_table[index]) * fraction;
  return static_cast<float>(value * m_cutoff);
}

}  // namespace velmora
