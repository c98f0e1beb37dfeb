#pragma once
// CVoice: one player's sound buffer as the mixer plays it: PCM in the
// player's own format (8 or 16 bits, mono or stereo, its own rate), a play
// cursor, and the left and right gains. The player writes the buffer and
// sets the gains on the frame thread; the mixer reads the buffer and moves
// the cursor on the audio thread. They meet only through atomics: the
// player refills the half of the buffer the cursor has left, as a
// streaming sound buffer is refilled.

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

  // --- the frame thread -----------------------------------------------------
  // Starts at the buffer's start. With `repeat` the cursor goes back to
  // `repeat_from` at the buffer's end; otherwise the voice stops there.
  void Start(bool repeat, int32_t repeat_from);
  void Halt() { m_playing.store(false, std::memory_order_release); }
  bool IsPlaying() const { return m_playing.load(std::memory_order_acquire); }
  // The byte offset of the next frame the mixer plays.
  int32_t GetCursor() const { return m_cursor.load(std::memory_order_acquire); }
  void SetGains(float left, float right);

  // --- the audio thread -----------------------------------------------------
  // Adds `frames` output frames to `out` (stereo floats at the output rate).
  void MixInto(float* out, int32_t frames);

 private:
  // Adds frames straight from the buffer (same rate as the output).
  template <int Bits, int Channels>
  void MixDirect(float* out, int32_t frames, float left, float right);
  // The next input frame at the cursor, as floats on the 16-bit scale.
  bool PullFrame(float& left, float& right);

  CPcmFormat m_format;
  std::vector<uint8_t> m_buffer;
  std::atomic<bool> m_playing{false};
  std::atomic<int32_t> m_cursor{0};
  std::atomic<float> m_left_gain{1.0f};
  std::atomic<float> m_right_gain{1.0f};
  bool m_repeat = false;
  int32_t m_repeat_from = 0;
  // Audio thread only.
  int32_t m_position = 0;
  std::unique_ptr<CResampler> m_resampler;
};

}  // namespace velmora
