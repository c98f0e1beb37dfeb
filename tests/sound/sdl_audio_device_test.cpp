// The SDL2 audio device on SDL's dummy driver: it opens, calls its source
// on its own thread, and stops calling it once the source is removed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/audio_device.h"

namespace velmora {
namespace {

class CCountingSource final : public IAudioSource {
 public:
  void Render(int16_t* out, int32_t frames) override {
    for (int32_t i = 0; i < frames * 2; ++i) out[i] = 0;
    calls.fetch_add(1);
  }
  std::atomic<int> calls{0};
};

TEST(SdlAudioDeviceTest, PullsFromItsSourceUntilRemoved) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::shared_ptr<IAudioDevice> device = CreateSdlAudioDevice();
  if (!device) GTEST_SKIP() << "no SDL audio driver";
  EXPECT_GT(device->GetSampleRate(), 0);
  CCountingSource source;
  device->SetSource(&source);
  for (int i = 0; i < 200 && source.calls.load() < 3; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_GE(source.calls.load(), 3);
  device->SetSource(nullptr);
  const int after = source.calls.load();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(source.calls.load(), after);
  EXPECT_FALSE(device->Close());
}

}  // namespace
}  // namespace velmora
