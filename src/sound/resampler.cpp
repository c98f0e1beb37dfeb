#include "sound/resampler.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace velmora {
namespace {

constexpr int32_t kTableSteps = 512;  // table entries per zero crossing
constexpr double kBeta = 8.6;         // Kaiser window: about -85 dB side lobes

double BesselI0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
    if (term < sum * 1e-12) break;
  }
  return sum;
}

// sinc(v) times the window, for v = 0 ... kZeroCrossings zero crossings.
const std::vector<float>& FilterTable() {
  static const std::vector<float> table = [] {
    const int32_t size = CResampler::kZeroCrossings * kTableSteps + 2;
    std::vector<float> values(static_cast<size_t>(size), 0.0f);
    const double pi = std::acos(-1.0);
    for (int32_t i = 0; i <= CResampler::kZeroCrossings * kTableSteps; ++i) {
      const double v = static_cast<double>(i) / kTableSteps;
      const double sinc = i == 0 ? 1.0 : std::sin(pi * v) / (pi * v);
      const double x = v / CResampler::kZeroCrossings;
      const double window = BesselI0(kBeta * std::sqrt(std::max(0.0, 1 - x * x))) / BesselI0(kBeta);
      values[static_cast<size_t>(i)] = static_cast<float>(sinc * window);
    }
    return values;
  }();
  return table;
}

}  // namespace

CResampler::CResampler(int32_t input_rate, int32_t output_rate)
    : m_table(FilterTable().data()),
      m_table_size(FilterTable().size()),
      m_step(static_cast<double>(input_rate) / output_rate),
      m_cutoff(input_rate > output_rate ? static_cast<double>(output_rate) / input_rate : 1.0),
      m_width(0) {
  // The history holds the widest filter: extreme ratios get a wider cutoff.
  m_cutoff = std::max(m_cutoff, 2.0 * kZeroCrossings / (kHistory - 8));
  m_width = kZeroCrossings / m_cutoff;
}

float CResampler::Weight(double u) const {
  const double v = std::fabs(u) * m_cutoff * kTableSteps;
  const auto index = static_cast<size_t>(v);
  if (index + 1 >= m_table_size) return 0.0f;
  const double fraction = v - static_cast<double>(index);
  const double value = m_table[index] + (m_table[index + 1] - m_table[index]) * fraction;
  return static_cast<float>(value * m_cutoff);
}

}  // namespace velmora
