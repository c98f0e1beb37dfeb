#pragma once
// The audio device: one output stream of 16-bit stereo frames at the
// device's rate, fed by one source (the engine's mixer). The SDL2 backend
// pulls from the source on its audio thread; the headless devices pull on
// the frame thread after each engine frame, by the engine clock, so the
// sound's timing stays the same without a sound card.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace velmora {

class IAudioSource {
 public:
  virtual ~IAudioSource() = default;
  // Writes `frames` interleaved stereo frames (left, right). Called on the
  // audio thread or the frame thread; must neither block nor allocate.
  virtual void Render(int16_t* out, int32_t frames) = 0;
};

class IAudioDevice {
 public:
  static constexpr int32_t kDefaultSampleRate = 44100;

  virtual ~IAudioDevice() = default;

  virtual int32_t GetSampleRate() const = 0;
  // Sets the source, or removes it with null. When this returns the
  // previous source is no longer called.
  virtual void SetSource(IAudioSource* source) = 0;
  // Called by the frame loop after every engine frame, with its clock.
  virtual void AfterFrame(uint32_t now) = 0;
  // True when the device pulls from its source on a thread of its own, so
  // that sound plays on while the frame thread is blocked.
  virtual bool RendersOnItsOwnThread() const { return false; }
  // Ends the output (a file device finishes its file here); true on
  // failure. The device renders nothing afterwards.
  virtual bool Close() { return false; }
};

// The SDL2 device (sdl/sdl_audio_device.cpp), or null when no device opens.
std::shared_ptr<IAudioDevice> CreateSdlAudioDevice();

// A device without a sound card: renders and discards what the engine clock
// says has played since the previous frame.
std::shared_ptr<IAudioDevice> CreateNullAudioDevice();

// The headless runner's device: exactly 735 frames at 44,100 Hz after every
// engine frame (1/60 s), written as a 16-bit stereo WAV file when `path` is
// given (into a temporary file renamed into place by Close).
std::shared_ptr<IAudioDevice> CreateHeadlessAudioDevice(std::optional<std::string> path);

}  // namespace velmora
