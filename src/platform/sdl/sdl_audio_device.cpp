// The SDL2 audio device: one output stream of 16-bit stereo at 44,100 Hz
// (or the rate the device insists on). SDL calls the mixer on its audio
// thread; the engine's frame thread never blocks it, except for the moment
// a source is set or removed.
#include <SDL.h>

#include <atomic>
#include <cstring>

#include "platform/audio_device.h"

namespace velmora {
namespace {

class CSdlAudioDevice final : public IAudioDevice {
 public:
  ~CSdlAudioDevice() override { Close(); }

  // True on failure.
  bool Open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return true;
    m_initialised = true;
    SDL_AudioSpec want{};
    want.freq = kDefaultSampleRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &CSdlAudioDevice::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (m_device == 0) return true;
    m_rate = have.freq;
    SDL_PauseAudioDevice(m_device, 0);
    return false;
  }

  int32_t GetSampleRate() const override { return m_rate; }

  void SetSource(IAudioSource* source) override {
    if (m_device == 0) return;
    // Waits for a running callback, so the old source is free on return.
    SDL_LockAudioDevice(m_device);
    m_source.store(source, std::memory_order_release);
    SDL_UnlockAudioDevice(m_device);
  }

  void AfterFrame(uint32_t) override {}
  bool RendersOnItsOwnThread() const override { return true; }

  bool Close() override {
    if (m_device != 0) SDL_CloseAudioDevice(m_device);
    m_device = 0;
    if (m_initialised) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_initialised = false;
    return false;
  }

 private:
  static void Callback(void* userdata, Uint8* stream, int length) {
    auto* self = static_cast<CSdlAudioDevice*>(userdata);
    IAudioSource* source = self->m_source.load(std::memory_order_acquire);
    if (source == nullptr) {
      std::memset(stream, 0, static_cast<size_t>(length));
      return;
    }
    source->Render(reinterpret_cast<int16_t*>(stream), length / 4);
  }

  SDL_AudioDeviceID m_device = 0;
  bool m_initialised = false;
  int32_t m_rate = kDefaultSampleRate;
  std::atomic<IAudioSource*> m_source{nullptr};
};

}  // namespace

std::shared_ptr<IAudioDevice> CreateSdlAudioDevice() {
  auto device = std::make_shared<CSdlAudioDevice>();
  if (device->Open()) return nullptr;
  return device;
}

}  // namespace velmora
