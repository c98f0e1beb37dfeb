#include "sound/audio_voice.h"

#include <algorithm>

namespace velmora {
namespace {

template <int Bits>
float Sample(const uint8_t* p) {
  if constexpr (Bits == 8) {
    return static_cast<float>((static_cast<int32_t>(p[0]) - 128) * 256);
  } else {
    return static_cast<float>(static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))));
  }
}

}  // namespace

CVoice::CVoice(const CPcmFormat& format, int32_t buffer_bytes, int32_t output_rate)
    : m_format(format), m_buffer(static_cast<size_t>(std::max(buffer_bytes, format.BlockAlign()))) {
  if (format.rate != output_rate) {
    m_resampler = std::make_unique<CResampler>(format.rate, output_rate);
  }
}

void CVoice::Start(bool repeat, int32_t repeat_from) {
  m_repeat = repeat;
  const int32_t block = m_format.BlockAlign();
  m_repeat_from = std::clamp(repeat_from - repeat_from % block, 0, GetBufferSize() - block);
  m_position = 0;
  m_cursor.store(0, std::memory_order_release);
  m_playing.store(true, std::memory_order_release);
}

void CVoice::SetGains(float left, float right) {
  m_left_gain.store(left, std::memory_order_relaxed);
  m_right_gain.store(right, std::memory_order_relaxed);
}

bool CVoice::PullFrame(float& left, float& right) {
  const int32_t block = m_format.BlockAlign();
  if (m_position + block > GetBufferSize()) {
    if (!m_repeat) return false;
    m_position = m_repeat_from;
  }
  const uint8_t* p = m_buffer.data() + m_position;
  if (m_format.bits == 8) {
    left = Sample<8>(p);
    right = m_format.channels == 2 ? Sample<8>(p + 1) : left;
  } else {
    left = Sample<16>(p);
    right = m_format.channels == 2 ? Sample<16>(p + 2) : left;
  }
  m_position += block;
  return true;
}

template <int Bits, int Channels>
void CVoice::MixDirect(float* out, int32_t frames, float left, float right) {
  constexpr int32_t kBlock = Channels * Bits / 8;
  const int32_t size = GetBufferSize();
  while (frames > 0) {
    if (m_position + kBlock > size) {
      if (!m_repeat) {
        m_playing.store(false, std::memory_order_release);
        return;
      }
      m_position = m_repeat_from;
    }
    const int32_t run = std::min(frames, (size - m_position) / kBlock);
    const uint8_t* p = m_buffer.data() + m_position;
    for (int32_t i = 0; i < run; ++i, p += kBlock, out += 2) {
      const float l = Sample<Bits>(p);
      const float r = Channels == 2 ? Sample<Bits>(p + Bits / 8) : l;
      out[0] += l * left;
      out[1] += r * right;
    }
    m_position += run * kBlock;
    frames -= run;
  }
  // At the buffer's end the cursor wraps (or the voice stops) at once, so
  // the player never takes the end for the second half.
  if (m_position + kBlock > size) {
    if (m_repeat) {
      m_position = m_repeat_from;
    } else {
      m_playing.store(false, std::memory_order_release);
    }
  }
}

void CVoice::MixInto(float* out, int32_t frames) {
  if (!IsPlaying()) return;
  const float left = m_left_gain.load(std::memory_order_relaxed);
  const float right = m_right_gain.load(std::memory_order_relaxed);
  if (m_resampler) {
    bool ended = false;
    m_resampler->Process(out, frames, left, right, [&](float& l, float& r) {
      if (ended || !PullFrame(l, r)) {
        ended = true;
        return false;
      }
      return true;
    });
    if (ended) m_playing.store(false, std::memory_order_release);
  } else if (m_format.bits == 8) {
    if (m_format.channels == 2) {
      MixDirect<8, 2>(out, frames, left, right);
    } else {
      MixDirect<8, 1>(out, frames, left, right);
    }
  } else if (m_format.channels == 2) {
    MixDirect<16, 2>(out, frames, left, right);
  } else {
    MixDirect<16, 1>(out, frames, left, right);
  }
  m_cursor.store(m_position, std::memory_order_release);
}

}  // namespace velmora
