/*
 * Turns a voice's PCM buffer into stereo floats on the 16-bit scale and adds them, scaled by the
 * gains, to the mixer's sum. It goes through the resampler when the voice's rate differs from the
 * output rate. Available and Advance keep the play position: Available limits each run to the
 * buffer's end or the current half and checks that half's ready flag, and Advance clears a played
 * half's flag and wraps. Start sets the settings and flags before m_playing, with release, so the
 * audio thread sees them once it sees the voice playing.
 */
#include "sound/audio_voice.h"

#include <algorithm>

namespace velmora {
namespace {

// One sample on the 16-bit scale: 8-bit samples are unsigned, the wider
// ones signed little-endian integers whose top 16 bits are the 16-bit value.
template <int Bits>
float Sample(const uint8_t* p) {
  if constexpr (Bits == 8) {
    // Example: byte 0 gives -32768, 128 gives 0, and 255 gives 32512.
    return static_cast<float>((static_cast<int32_t>(p[0]) - 128) * 256);
  } else if constexpr (Bits == 16) {
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))));
  } else if constexpr (Bits == 24) {
    const int32_t value = static_cast<int32_t>(static_cast<uint32_t>(p[0]) |
                                               (static_cast<uint32_t>(p[1]) << 8) |
                                               (static_cast<uint32_t>(p[2]) << 16));
    // The xor and subtraction sign-extend the 24-bit value: 0xFFFFFF gives -1, which is -1/256 on
    // the 16-bit scale.
    return static_cast<float>((value ^ 0x800000) - 0x800000) * (1.0f / 256.0f);
  } else {
    const auto value = static_cast<int32_t>(
        static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
        (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24));
    // Dividing by 65536 keeps the top 16 bits as the whole part, with the rest as a fraction.
    return static_cast<float>(static_cast<double>(value) * (1.0 / 65536.0));
  }
}

}  // namespace

CVoice::CVoice(const CPcmFormat& format, int32_t buffer_bytes, int32_t output_rate)
    : m_format(format), m_buffer(static_cast<size_t>(std::max(buffer_bytes, format.BlockAlign()))) {
  if (format.rate != output_rate) {
    m_resampler = std::make_unique<CResampler>(format.rate, output_rate);
  }
}

void CVoice::Start(bool repeat, int32_t repeat_from, int32_t half) {
  const int32_t block = m_format.BlockAlign();
  // Halves are used only when both fit in the buffer, and using halves forces the voice to repeat.
  m_half = half > 0 && half * 2 <= GetBufferSize() ? half : 0;
  m_repeat = repeat || m_half > 0;
  m_repeat_from =
      m_half > 0 ? 0 : std::clamp(repeat_from - repeat_from % block, 0, GetBufferSize() - block);
  m_position = 0;
  m_ready[0].store(true, std::memory_order_release);
  m_ready[1].store(m_half == 0, std::memory_order_release);
  // Stored last with release, so MixInto, which acquires this flag, sees the settings and ready
  // flags above.
  m_playing.store(true, std::memory_order_release);
}

void CVoice::SetGains(float left, float right) {
  m_left_gain.store(left, std::memory_order_relaxed);
  m_right_gain.store(right, std::memory_order_relaxed);
}

int32_t CVoice::Available(int32_t wanted, bool& ended) {
  const int32_t block = m_format.BlockAlign();
  const int32_t size = GetBufferSize();
  // With no whole block left, a one-shot buffer ends and a repeating buffer goes back to its
  // repeat point.
  if (m_position + block > size) {
    if (!m_repeat) {
      ended = true;
      return 0;
    }
    m_position = m_repeat_from;
  }
  int32_t end = size;
  if (m_half > 0) {
    const int32_t half = m_position < m_half ? 0 : 1;
    // A half that is not ready answers 0 without setting ended, so Pull fills silence and Mix adds
    // nothing.
    if (!m_ready[static_cast<size_t>(half)].load(std::memory_order_acquire)) return 0;
    end = (half + 1) * m_half;
  }
  // Example: with halves of 4096 bytes, 4-byte blocks and position 4000, at most (4096-4000)/4 =
  // 24 frames are read.
  return std::min(wanted, (end - m_position) / block);
}

void CVoice::Advance(int32_t frames) {
  m_position += frames * m_format.BlockAlign();
  if (m_half > 0) {
    // Reaching the exact end of half 0 gives that half back to the player. Passing the end of half
    // 1 gives it back and wraps the position to the start.
    if (m_position == m_half) {
      m_ready[0].store(false, std::memory_order_release);
    } else if (m_position >= 2 * m_half) {
      m_ready[1].store(false, std::memory_order_release);
      m_position = 0;
    }
  } else if (m_repeat && m_position + m_format.BlockAlign() > GetBufferSize()) {
    m_position = m_repeat_from;
  }
}

template <int Bits, int Channels>
int32_t CVoice::Pull(float* buffer, int32_t count) {
  constexpr int32_t kBlock = Channels * Bits / 8;
  int32_t done = 0;
  bool ended = false;
  while (done < count) {
    const int32_t run = Available(count - done, ended);
    if (run == 0) break;
    const uint8_t* p = m_buffer.data() + m_position;
    for (int32_t i = 0; i < run; ++i, p += kBlock, buffer += 2) {
      buffer[0] = Sample<Bits>(p);
      buffer[1] = Channels == 2 ? Sample<Bits>(p + Bits / 8) : buffer[0];
    }
    Advance(run);
    done += run;
  }
  if (!ended && done < count) {
    // A half that is not refilled yet: silence keeps the stream's time.
    std::fill_n(buffer, 2 * (count - done), 0.0f);
    done = count;
  }
  return done;
}

template <int Bits, int Channels>
void CVoice::Mix(float* out, int32_t frames, float left, float right) {
  // If libsoxr refused the rates, Process answers 0, so the voice stops at its first mix.
  if (m_resampler) {
    const int32_t made = m_resampler->Process(
        out, frames, left, right,
        [this](float* buffer, int32_t count) { return Pull<Bits, Channels>(buffer, count); });
    // Process makes fewer frames only once the input and the filter have run dry, and that ends
    // the voice.
    if (made < frames) m_playing.store(false, std::memory_order_release);
    return;
  }
  constexpr int32_t kBlock = Channels * Bits / 8;
  bool ended = false;
  while (frames > 0) {
    const int32_t run = Available(frames, ended);
    if (run == 0) break;
    const uint8_t* p = m_buffer.data() + m_position;
    for (int32_t i = 0; i < run; ++i, p += kBlock, out += 2) {
      const float l = Sample<Bits>(p);
      const float r = Channels == 2 ? Sample<Bits>(p + Bits / 8) : l;
      out[0] += l * left;
      out[1] += r * right;
    }
    Advance(run);
    frames -= run;
  }
  // A buffer that does not repeat stops as soon as it is played out, so
  // that its player sees the end in the same frame.
  if (!m_repeat && m_position + kBlock > GetBufferSize()) ended = true;
  if (ended) m_playing.store(false, std::memory_order_release);
}

void CVoice::MixInto(float* out, int32_t frames) {
  if (!IsPlaying()) return;
  // Gains are read once per call, so a SetGains made during a mix takes effect at the next one.
  const float left = m_left_gain.load(std::memory_order_relaxed);
  const float right = m_right_gain.load(std::memory_order_relaxed);
  const bool stereo = m_format.channels == 2;
  switch (m_format.bits) {
    case 8:
      stereo ? Mix<8, 2>(out, frames, left, right) : Mix<8, 1>(out, frames, left, right);
      break;
    case 16:
      stereo ? Mix<16, 2>(out, frames, left, right) : Mix<16, 1>(out, frames, left, right);
      break;
    case 24:
      stereo ? Mix<24, 2>(out, frames, left, right) : Mix<24, 1>(out, frames, left, right);
      break;
    case 32:
      stereo ? Mix<32, 2>(out, frames, left, right) : Mix<32, 1>(out, frames, left, right);
      break;
    // Other bit widths mix nothing and leave the voice playing.
    default:
      break;
  }
}

}  // namespace velmora
