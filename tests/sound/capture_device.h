#pragma once
// An audio device for tests: like the headless runner's, it renders one
// engine frame of sound (735 frames at 44,100 Hz) per AfterFrame, and keeps
// every sample in memory.

#include <cstdint>
#include <vector>

#include "platform/audio_device.h"

namespace velmora {

class CCaptureAudioDevice final : public IAudioDevice {
 public:
  static constexpr int32_t kFramesPerEngineFrame = 735;

  int32_t GetSampleRate() const override { return kDefaultSampleRate; }
  void SetSource(IAudioSource* source) override { m_source = source; }
  void AfterFrame(uint32_t) override { Render(kFramesPerEngineFrame); }

  void Render(int32_t frames) {
    const size_t start = samples.size();
    samples.resize(start + static_cast<size_t>(frames) * 2);
    if (m_source != nullptr) m_source->Render(samples.data() + start, frames);
  }
  int16_t Left(size_t frame) const { return samples[2 * frame]; }
  int16_t Right(size_t frame) const { return samples[2 * frame + 1]; }
  size_t Frames() const { return samples.size() / 2; }

  std::vector<int16_t> samples;

 private:
  IAudioSource* m_source = nullptr;
};

}  // namespace velmora
