/*
 * Sums the voices in a fixed table of slots into interleaved stereo 16-bit output. The frame
 * thread keeps each voice alive through m_owners and publishes its raw pointer in m_slots, which
 * Render reads on the audio thread. A removed voice waits in m_retired until the count of finished
 * renders reaches the count of started renders taken at its removal.
 */
#include "sound/audio_mixer.h"

#include <algorithm>
#include <cmath>

namespace velmora {

CAudioMixer::CAudioMixer(int32_t sample_rate) : m_sample_rate(sample_rate) {
  for (auto& slot : m_slots) slot.store(nullptr, std::memory_order_relaxed);
}

CAudioMixer::~CAudioMixer() = default;

bool CAudioMixer::AddVoice(const std::shared_ptr<CVoice>& voice) {
  // Retired voices are released here, on the calling thread, before a free slot is searched for.
  CollectRetired();
  for (int32_t i = 0; i < kMaxVoices; ++i) {
    if (m_owners[static_cast<size_t>(i)]) continue;
    m_owners[static_cast<size_t>(i)] = voice;
    // The owner is stored first, so the pointer the audio thread can load is already kept alive.
    m_slots[static_cast<size_t>(i)].store(voice.get(), std::memory_order_seq_cst);
    // False means success: the lowest empty slot takes the voice. True comes only when all 256
    // slots are taken.
    return false;
  }
  return true;
}

void CAudioMixer::RemoveVoice(const std::shared_ptr<CVoice>& voice) {
  for (int32_t i = 0; i < kMaxVoices; ++i) {
    if (m_owners[static_cast<size_t>(i)] != voice) continue;
    m_slots[static_cast<size_t>(i)].store(nullptr, std::memory_order_seq_cst);
    // A render that started before this point may still hold the voice.
    m_retired.push_back({std::move(m_owners[static_cast<size_t>(i)]),
                         m_renders_started.load(std::memory_order_seq_cst)});
    m_owners[static_cast<size_t>(i)].reset();
  }
  CollectRetired();
}

void CAudioMixer::CollectRetired() {
  const uint64_t finished = m_renders_finished.load(std::memory_order_seq_cst);
  // Example: if a voice was removed when 5 renders had started, it is freed once 5 have finished.
  // A later render cannot see it, because its slot was emptied before the count was read.
  std::erase_if(m_retired,
                [finished](const CRetired& retired) { return finished >= retired.started; });
}

void CAudioMixer::ResetRenderTimes() {
  m_worst.store(0, std::memory_order_relaxed);
  m_total.store(0, std::memory_order_relaxed);
}

void CAudioMixer::Render(int16_t* out, int32_t frames) {
  const auto start = std::chrono::steady_clock::now();
  m_renders_started.fetch_add(1, std::memory_order_seq_cst);
  while (frames > 0) {
    const int32_t n = std::min(frames, kChunk);
    // m_sum holds kChunk stereo frames, so each pass builds at most 512 output frames.
    std::fill_n(m_sum.begin(), n * 2, 0.0f);
    for (auto& slot : m_slots) {
      CVoice* voice = slot.load(std::memory_order_seq_cst);
      if (voice != nullptr) voice->MixInto(m_sum.data(), n);
    }
    for (int32_t i = 0; i < n * 2; ++i) {
      // Clamping before rounding keeps a loud sum from wrapping: a sum of 40000 becomes 32767.
      const float value = std::clamp(m_sum[static_cast<size_t>(i)], -32768.0f, 32767.0f);
      out[i] = static_cast<int16_t>(std::lrint(value));
    }
    out += n * 2;
    frames -= n;
  }
  m_renders_finished.fetch_add(1, std::memory_order_seq_cst);
  const int64_t spent =
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start)
          .count();
  m_total.fetch_add(spent, std::memory_order_relaxed);
  if (spent > m_worst.load(std::memory_order_relaxed)) {
    m_worst.store(spent, std::memory_order_relaxed);
  }
}

}  // namespace velmora
