#pragma once
// ISoundPlayer: plays one ISound through the mixer. CSoundPlayer streams it
// through a buffer of two halves of H bytes in the sound's own format: the
// mixer plays the buffer round and round, and Pump (once per engine frame)
// refills the half the mixer has left. A sound that ends is followed by
// silent halves; a player that plays once stops after the data and its tail
// of silent halves, and then calls its finish callback. With bufferMs -1
// the whole sound goes into the buffer at once.
//
// With a CPlayerPump the halves are also refilled on the pump's thread, so
// that sound goes on while the frame thread is blocked (a message box); the
// player's lock keeps the two threads apart, and the finish callback is
// still called on the frame thread, from Pump.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "sound/audio_voice.h"
#include "sound/sound.h"

namespace velmora {

class CAudioMixer;
class CPlayerPump;

class ISoundPlayer {
 public:
  using FinishCallback = std::function<void()>;

  virtual ~ISoundPlayer() = default;

  // True on failure.
  virtual bool OpenPlayer(const SoundPtr& sound, int32_t buffer_ms) = 0;
  virtual void ClosePlayer() = 0;
  // Refills the buffer and detects the end; once per engine frame.
  virtual void Pump() = 0;
  // True on failure.
  virtual bool Play(bool loop) = 0;
  virtual void Stop() = 0;
  // 0 stopped, 1 playing once, 2 looping.
  virtual int32_t GetState() const = 0;
  // When Play started, on the engine clock.
  virtual uint32_t GetStartTime() const = 0;
  virtual int32_t GetVolume() const = 0;
  virtual int32_t GetPan() const = 0;
  virtual const FinishCallback& GetFinishCallback() const = 0;
  virtual void SetVolume(int32_t volume) = 0;
  virtual void SetPan(int32_t pan) = 0;
  virtual void SetFinishCallback(FinishCallback callback) = 0;
  virtual void ClearFinishCallback() = 0;
};

using SoundPlayerPtr = std::shared_ptr<ISoundPlayer>;

class CSoundPlayer final : public ISoundPlayer {
 public:
  // Streaming buffers larger than this are refused (a sound whose header
  // claims gigabytes is not loaded whole).
  static constexpr int64_t kMaxBufferBytes = 128 * 1024 * 1024;

  using Clock = std::function<uint32_t()>;

  // `pump` may be null: then only Pump refills the buffer.
  CSoundPlayer(std::shared_ptr<CAudioMixer> mixer, Clock clock,
               std::shared_ptr<CPlayerPump> pump = nullptr);
  ~CSoundPlayer() override;
  CSoundPlayer(const CSoundPlayer&) = delete;
  CSoundPlayer& operator=(const CSoundPlayer&) = delete;

  bool OpenPlayer(const SoundPtr& sound, int32_t buffer_ms) override;
  void ClosePlayer() override;
  void Pump() override;
  bool Play(bool loop) override;
  void Stop() override;
  int32_t GetState() const override { return m_state; }
  uint32_t GetStartTime() const override { return m_start_time; }
  int32_t GetVolume() const override { return m_volume; }
  int32_t GetPan() const override { return m_pan; }
  const FinishCallback& GetFinishCallback() const override { return m_finish; }
  void SetVolume(int32_t volume) override;
  void SetPan(int32_t pan) override;
  void SetFinishCallback(FinishCallback callback) override { m_finish = std::move(callback); }
  void ClearFinishCallback() override { m_finish = nullptr; }

  // The half size H in bytes; the whole buffer's size in whole-buffer mode.
  int32_t GetHalfSize() const { return m_half; }
  bool IsWholeBuffer() const { return m_whole; }
  const SoundPtr& GetSound() const { return m_sound; }

  // The pump's thread: refills every half the mixer has given back. Never
  // calls the finish callback; a sound that has ended is halted and left
  // for Pump to finish.
  void Refill();

  // The shortest streaming half, in output frames: what the audio thread
  // may play between two refills (two of the device's blocks) and two
  // frames of rounding; about 93 ms at 44,100 Hz.
  static constexpr int32_t kMinHalfOutputFrames = 2 * 2048 + 2;

 private:
  // Refill with the lock held.
  void RefillLocked();
  // Reads `bytes` into `area`; at the end of a sound played once the rest
  // is silence and `ended` is set; a looping sound is rewound. True when a
  // looping sound delivers nothing at all.
  bool Fill(uint8_t* area, int32_t bytes, bool loop, bool& ended);
  void Silence(uint8_t* area, int32_t bytes) const;
  void ApplyGains();
  void StopLocked();
  void Finish();

  std::shared_ptr<CAudioMixer> m_mixer;
  Clock m_clock;
  std::shared_ptr<CPlayerPump> m_pump;
  // Guards what Refill touches: the sound, the voice's buffer, the halves
  // and the tail. The frame thread alone starts, stops and sets volumes.
  mutable std::mutex m_lock;
  CPcmFormat m_format;
  int32_t m_half = 0;
  int32_t m_buffer_size = 0;
  int32_t m_state = 0;
  uint32_t m_start_time = 0;
  int32_t m_volume = 1000;
  int32_t m_pan = 0;
  FinishCallback m_finish;
  SoundPtr m_sound;
  std::shared_ptr<CVoice> m_voice;
  bool m_whole = false;
  int32_t m_next_half = 0;
  int32_t m_tail = 0;
  // The tail has played out: Pump stops the player and calls back.
  bool m_ended = false;
};

// CSilence: a sound of endless silence (44,100 Hz, 16 bits, stereo).
class CSilence final : public ISound {
 public:
  bool Open(const std::shared_ptr<CFile>&) override { return true; }
  void LoadToMemory() override {}
  int32_t Read(void* buffer, int32_t bytes) override;
  void Rewind() override {}
  int32_t GetSampleRate() const override { return 44100; }
  int32_t GetBitsPerSample() const override { return 16; }
  uint16_t GetChannels() const override { return 2; }
  int32_t GetDataSize() const override { return 176400; }
  int32_t GetLoopPartSize() const override { return 0; }
};

class ISoundPlayerFactory {
 public:
  virtual ~ISoundPlayerFactory() = default;
  virtual SoundPlayerPtr CreatePlayer() = 0;
};

class CSoundPlayerFactory final : public ISoundPlayerFactory {
 public:
  CSoundPlayerFactory(std::shared_ptr<CAudioMixer> mixer, CSoundPlayer::Clock clock,
                      std::shared_ptr<CPlayerPump> pump = nullptr)
      : m_mixer(std::move(mixer)), m_clock(std::move(clock)), m_pump(std::move(pump)) {}
  SoundPlayerPtr CreatePlayer() override {
    return std::make_shared<CSoundPlayer>(m_mixer, m_clock, m_pump);
  }
  const std::shared_ptr<CAudioMixer>& GetMixer() const { return m_mixer; }

 private:
  std::shared_ptr<CAudioMixer> m_mixer;
  CSoundPlayer::Clock m_clock;
  std::shared_ptr<CPlayerPump> m_pump;
};

}  // namespace velmora
