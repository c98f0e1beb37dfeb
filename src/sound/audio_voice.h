#pragma once
// CVoice: one player's sound buffer as the mixer plays it: PCM in the
// player's own format (8, 16, 24 or 32-bit integers, mono or stereo, its own
// rate), a play position, and the left and right gains. The player writes
// the buffer and sets the gains; the mixer reads the buffer on the audio
// thread. A streaming buffer is two halves, each marked ready by the player
// when it has filled it and given back by the mixer when it has played it;
// the mixer plays silence rather than a half that is not ready, so that a
// late refill is heard as a gap, never as stale sound, and the two threads
// never touch the same bytes.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "sound/resampler.h"

namespace velmora {

struct CPcmFormat {
  int32_t channels = 0;
  int32_t bits = 0;
  int32_t rate = 0;
  int32_t BlockAlign() const { return channels * (bits / 8); }
  int32_t ByteRate() const { return BlockAlign() * rate; }
};

class CVoice {
 public:
  CVoice(const CPcmFormat& format, int32_t buffer_bytes, int32_t output_rate);

  const CPcmFormat& GetFormat() const { return m_format; }
  uint8_t* GetBuffer() { return m_buffer.data(); }
  int32_t GetBufferSize() const { return static_cast<int32_t>(m_buffer.size()); }

  // --- the frame thread (or the player's pump) --------------------------------
  // Starts at the buffer's start. With `half` > 0 the buffer streams as two
  // halves of `half` bytes (the first one filled, the second one not yet) and
  // plays round and round. Otherwise it is one whole buffer: with `repeat`
  // the position goes back to `repeat_from` at its end, without it the voice
  // stops there.
  void Start(bool repeat, int32_t repeat_from, int32_t half);
  void Halt() { m_playing.store(false, std::memory_order_release); }
  bool IsPlaying() const { return m_playing.load(std::memory_order_acquire); }
  // Streaming: whether half 0 or 1 holds sound the mixer has still to play.
  bool IsHalfReady(int32_t half) const {
    return m_ready[static_cast<size_t>(half)].load(std::memory_order_acquire);
  }
  // Streaming: hands a freshly filled half to the mixer.
  void SetHalfReady(int32_t half) {
    m_ready[static_cast<size_t>(half)].store(true, std::memory_order_release);
  }
  void SetGains(float left, float right);

  // --- the audio thread -----------------------------------------------------
  // Adds `frames` output frames to `out` (stereo floats at the output rate).
  void MixInto(float* out, int32_t frames);

 private:
  template <int Bits, int Channels>
  void Mix(float* out, int32_t frames, float left, float right);
  // Writes up to `count` input frames as stereo floats on the 16-bit scale;
  // a half that is not ready gives silence. Fewer than `count` only at the
  // end of a buffer that does not repeat.
  template <int Bits, int Channels>
  int32_t Pull(float* buffer, int32_t count);
  // Input frames that can be read from the position on at once (up to
  // `wanted`), without crossing a half or the buffer's end; 0 when the
  // half is not ready or, with `ended` set, the sound is over.
  int32_t Available(int32_t wanted, bool& ended);
  // Moves the position on by `frames`, giving back a half that was left.
  void Advance(int32_t frames);

  CPcmFormat m_format;
  std::vector<uint8_t> m_buffer;
  std::atomic<bool> m_playing{false};
  std::array<std::atomic<bool>, 2> m_ready{};
  std::atomic<float> m_left_gain{1.0f};
  std::atomic<float> m_right_gain{1.0f};
  bool m_repeat = false;
  int32_t m_repeat_from = 0;
  int32_t m_half = 0;
  // Audio thread only.
  int32_t m_position = 0;
  std::unique_ptr<CResampler> m_resampler;
};

}  // namespace velmora
