#pragma once
// CAudioMixer: sums every playing voice into the device's stereo 16-bit
// stream. Voices are added and removed on the frame thread through a fixed
// table of atomic slots; the audio thread reads the table without locks and
// without allocating. A removed voice is kept alive until every render that
// could still see it has finished.

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/audio_device.h"
#include "sound/audio_voice.h"

namespace velmora {

class CAudioMixer final : public IAudioSource {
 public:
  static constexpr int32_t kMaxVoices = 256;

  explicit CAudioMixer(int32_t sample_rate);
  ~CAudioMixer() override;
  CAudioMixer(const CAudioMixer&) = delete;
  CAudioMixer& operator=(const CAudioMixer&) = delete;

  int32_t GetSampleRate() const { return m_sample_rate; }

  // --- the frame thread -----------------------------------------------------
  // True on failure (every slot taken).
  bool AddVoice(const std::shared_ptr<CVoice>& voice);
  void RemoveVoice(const std::shared_ptr<CVoice>& voice);
  // Releases removed voices that no render can see any more.
  void CollectRetired();

  // --- the audio thread -----------------------------------------------------
  void Render(int16_t* out, int32_t frames) override;

  // The longest and the total time spent in Render, in nanoseconds.
  int64_t GetWorstRenderNanoseconds() const { return m_worst.load(std::memory_order_relaxed); }
  int64_t GetTotalRenderNanoseconds() const { return m_total.load(std::memory_order_relaxed); }
  void ResetRenderTimes();

 private:
  static constexpr int32_t kChunk = 512;

  struct CRetired {
    std::shared_ptr<CVoice> voice;
    uint64_t started;
  };

  int32_t m_sample_rate;
  std::array<std::atomic<CVoice*>, kMaxVoices> m_slots{};
  // The frame thread's owning references, by slot.
  std::array<std::shared_ptr<CVoice>, kMaxVoices> m_owners;
  std::vector<CRetired> m_retired;
  std::atomic<uint64_t> m_renders_started{0};
  std::atomic<uint64_t> m_renders_finished{0};
  std::array<float, kChunk * 2> m_sum{};
  std::atomic<int64_t> m_worst{0};
  std::atomic<int64_t> m_total{0};
};

}  // namespace velmora
