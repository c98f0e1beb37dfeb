#pragma once
// CResampler: converts a stream of stereo float frames from one rate to
// another with libsoxr at its high quality (images and aliases more than
// 100 dB down, the pass band flat to 91% of the lower Nyquist frequency).
// It holds back some 40 ms of input, so a voice reads that far ahead.
// Input is pulled from the caller in small pieces as output is asked for, so
// that it reads only a little ahead of what is heard; its buffers are made
// when it is built.

#include <array>
#include <cstddef>
#include <cstdint>

struct soxr;  // libsoxr's resampler

namespace velmora {

class CResampler {
 public:
  // The most output frames one Process call makes per pass.
  static constexpr int32_t kMaxOutput = 512;

  CResampler(int32_t input_rate, int32_t output_rate);
  ~CResampler();
  CResampler(const CResampler&) = delete;
  CResampler& operator=(const CResampler&) = delete;

  // False when libsoxr refused the rates.
  bool IsValid() const { return m_soxr != nullptr; }

  // Adds up to `frames` output frames to `out` (interleaved left, right)
  // scaled by the gains; answers how many were made, fewer only once the
  // input has ended and the filter has run out. `pull(buffer, count)` writes
  // up to `count` stereo input frames to `buffer` and answers how many it
  // wrote; 0 ends the input for good.
  template <typename Pull>
  int32_t Process(float* out, int32_t frames, float left_gain, float right_gain, Pull&& pull);

 private:
  static constexpr int32_t kMaxInput = 1024;

  // One pass of libsoxr over the pending input into m_output; the output
  // frames made, and in `used` the input frames taken.
  int32_t Run(int32_t wanted, int32_t& used);

  ::soxr* m_soxr = nullptr;
  double m_ratio;  // input frames per output frame
  std::array<float, kMaxInput * 2> m_input{};
  int32_t m_input_start = 0;
  int32_t m_input_count = 0;
  bool m_input_ended = false;
  std::array<float, kMaxOutput * 2> m_output{};
};

template <typename Pull>
int32_t CResampler::Process(float* out, int32_t frames, float left_gain, float right_gain,
                            Pull&& pull) {
  if (m_soxr == nullptr) return 0;
  int32_t done = 0;
  int32_t stalls = 0;
  while (done < frames) {
    const int32_t wanted = frames - done < kMaxOutput ? frames - done : kMaxOutput;
    if (m_input_count == 0 && !m_input_ended) {
      // About what this output needs: the filter keeps its own history.
      int32_t ask = static_cast<int32_t>(wanted * m_ratio) + 2;
      if (ask > kMaxInput) ask = kMaxInput;
      m_input_start = 0;
      m_input_count = pull(m_input.data(), ask);
      if (m_input_count <= 0) {
        m_input_count = 0;
        m_input_ended = true;
      }
    }
    int32_t used = 0;
    const int32_t made = Run(wanted, used);
    for (int32_t i = 0; i < made; ++i) {
      out[2 * (done + i)] += m_output[static_cast<std::size_t>(2 * i)] * left_gain;
      out[2 * (done + i) + 1] += m_output[static_cast<std::size_t>(2 * i + 1)] * right_gain;
    }
    done += made;
    // libsoxr takes input until it has a block to filter (some 40 ms at
    // first); a pass that neither takes input nor makes output means the
    // stream is broken.
    if (made == 0 && (m_input_ended || (used == 0 && ++stalls > 4))) break;
  }
  return done;
}

}  // namespace velmora
