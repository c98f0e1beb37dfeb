/*
 * Builds a two-channel float libsoxr resampler and runs single passes of it over the input that
 * Process pulls into m_input, consuming from m_input_start.
 */
#include "sound/resampler.h"

#include <soxr.h>

namespace velmora {

CResampler::CResampler(int32_t input_rate, int32_t output_rate)
    : m_ratio(output_rate > 0 ? static_cast<double>(input_rate) / output_rate : 1.0) {
  // Rates of zero or below leave no resampler, so IsValid is false and Process makes nothing.
  if (input_rate <= 0 || output_rate <= 0) return;
  soxr_error_t error = nullptr;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
  // One thread: this runs on the audio thread, beside every other voice.
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  m_soxr = soxr_create(input_rate, output_rate, 2, &error, &io, &quality, &runtime);
  // On an error the resampler is dropped, and IsValid reports this.
  if (error != nullptr) {
    soxr_delete(m_soxr);
    m_soxr = nullptr;
  }
}

CResampler::~CResampler() { soxr_delete(m_soxr); }

int32_t CResampler::Run(int32_t wanted, int32_t& used_frames) {
  used_frames = 0;
  size_t used = 0;
  size_t made = 0;
  soxr_error_t error = nullptr;
  if (m_input_count > 0) {
    error = soxr_process(m_soxr, m_input.data() + 2 * m_input_start,
                         static_cast<size_t>(m_input_count), &used, m_output.data(),
                         static_cast<size_t>(wanted), &made);
  } else if (m_input_ended) {
    // No input pointer tells libsoxr the input has ended: it drains.
    error = soxr_process(m_soxr, nullptr, 0, nullptr, m_output.data(),
                         static_cast<size_t>(wanted), &made);
  }
  // An error ends the input for good, so Process stops at its next pass that makes nothing.
  if (error != nullptr) {
    m_input_count = 0;
    m_input_ended = true;
    return 0;
  }
  used_frames = static_cast<int32_t>(used);
  // Frames that libsoxr took are skipped; the rest stay pending for the next pass.
  m_input_start += used_frames;
  m_input_count -= static_cast<int32_t>(used);
  return static_cast<int32_t>(made);
}

}  // namespace velmora
