/*
 * Streams one sound into a CVoice that the mixer plays. OpenPlayer checks the format and sizes a
 * double buffer (or one whole buffer), and Play fills the first part and hands the voice to the
 * mixer. After that, RefillLocked refills each half the mixer has handed back and counts silent
 * tail halves once the data runs out. Pump, on the frame thread, runs that refill or the
 * whole-buffer end check, then calls Finish, which stops the player and runs the finish callback.
 * m_lock keeps the pump thread's Refill apart from the frame thread.
 */
#include "sound/sound_player.h"

#include <algorithm>
#include <cstring>

#include "sound/audio_mixer.h"
#include "sound/player_pump.h"
#include "sound/sound_volume.h"

namespace velmora {

CSoundPlayer::CSoundPlayer(std::shared_ptr<CAudioMixer> mixer, Clock clock,
                           std::shared_ptr<CPlayerPump> pump)
    : m_mixer(std::move(mixer)), m_clock(std::move(clock)), m_pump(std::move(pump)) {
  // Registration lets the pump's thread call Refill on this player.
  if (m_pump) m_pump->Add(this);
}

CSoundPlayer::~CSoundPlayer() {
  // Once out of the pump's list its thread no longer touches this player.
  if (m_pump) m_pump->Remove(this);
  ClosePlayer();
}

bool CSoundPlayer::OpenPlayer(const SoundPtr& sound, int32_t buffer_ms) {
  // Opening again first closes the current sound and voice.
  ClosePlayer();
  if (!sound || !m_mixer) return true;
  CPcmFormat format;
  format.channels = sound->GetChannels();
  format.bits = sound->GetBitsPerSample();
  format.rate = sound->GetSampleRate();
  // Only mono or stereo with 8, 16, 24 or 32 bits and a positive rate are accepted; anything else
  // fails (true).
  if ((format.channels != 1 && format.channels != 2) ||
      (format.bits != 8 && format.bits != 16 && format.bits != 24 && format.bits != 32) ||
      format.rate <= 0) {
    return true;
  }
  const int64_t block = format.BlockAlign();
  const int64_t byte_rate = static_cast<int64_t>(format.ByteRate());
  // With buffer_ms below 1, a half holds two seconds of data. Worked example: 16-bit stereo at
  // 44,100 Hz and buffer_ms 500 give a half of 176,400 × 500 / 1000 = 88,200 bytes.
  int64_t half = buffer_ms < 1 ? 2 * byte_rate : byte_rate * buffer_ms / 1000;
  // A half shorter than what the mixer may play between two refills would
  // be played round before it is refilled: stale sound.
  const int64_t output_rate = std::max(1, m_mixer->GetSampleRate());
  // A rounded-up conversion from output frames to source frames. Worked example: a 22,050 Hz
  // source on a 44,100 Hz mixer needs ceil(4098 × 22,050 / 44,100) = 2,049 frames.
  const int64_t min_frames = (int64_t{kMinHalfOutputFrames} * format.rate + output_rate - 1) /
                             output_rate;
  half = std::max(half, min_frames * block);
  // Halves hold whole sample frames, so that both start on a frame.
  half = std::max(block, half - half % block);
  int64_t size = 2 * half;
  // In whole-buffer mode, the buffer holds data plus loop part rounded down to whole frames, and
  // the half equals the whole size.
  if (buffer_ms == -1) {
    size = static_cast<int64_t>(std::max(0, sound->GetDataSize())) +
           std::max(0, sound->GetLoopPartSize());
    size = std::max(block, size - size % block);
    half = size;
  }
  if (size > kMaxBufferBytes) return true;
  std::lock_guard lock(m_lock);
  m_format = format;
  m_whole = buffer_ms == -1;
  m_half = static_cast<int32_t>(half);
  m_buffer_size = static_cast<int32_t>(size);
  m_sound = sound;
  return false;
}

void CSoundPlayer::ClosePlayer() {
  std::lock_guard lock(m_lock);
  StopLocked();
  m_sound.reset();
  m_half = 0;
  m_buffer_size = 0;
}

void CSoundPlayer::Silence(uint8_t* area, int32_t bytes) const {
  // 8-bit PCM is unsigned, so its silence is 128; the other sizes are signed and silent at 0.
  if (bytes > 0) std::memset(area, m_format.bits == 8 ? 128 : 0, static_cast<size_t>(bytes));
}

bool CSoundPlayer::Fill(uint8_t* area, int32_t bytes, bool loop, bool& ended) {
  ended = false;
  // A sound that is not open (-1) has ended as well.
  int32_t got = std::max(0, m_sound->Read(area, bytes));
  if (got >= bytes) return false;
  if (!loop) {
    Silence(area + got, bytes - got);
    ended = true;
    return false;
  }
  // A looping sound is rewound as often as needed to fill the area; a read after a rewind that
  // gives nothing means there is no data at all.
  while (got < bytes) {
    m_sound->Rewind();
    const int32_t more = m_sound->Read(area + got, bytes - got);
    if (more <= 0) {
      Silence(area + got, bytes - got);
      return true;
    }
    got += more;
  }
  return false;
}

bool CSoundPlayer::Play(bool loop) {
  std::unique_lock lock(m_lock);
  if (!m_sound) return true;
  // Calling Play on a player that is already playing succeeds and changes nothing.
  if (m_state != 0) return false;
  auto voice = std::make_shared<CVoice>(m_format, m_buffer_size, m_mixer->GetSampleRate());
  // The first fill covers the whole buffer in whole mode, and otherwise only half 0.
  const int32_t area = m_whole ? m_buffer_size : m_half;
  m_sound->Rewind();
  bool ended = false;
  const bool failed = Fill(voice->GetBuffer(), area, loop, ended);
  // If the data ended inside the first fill, the tail countdown starts at 2 at once.
  m_tail = ended ? 2 : 0;
  m_ended = false;
  // A whole buffer that loops over an intro repeats only the loop part.
  const int32_t repeat_from =
      m_whole && m_sound->GetLoopPartSize() > 0 ? std::max(0, m_sound->GetDataSize()) : 0;
  if (!failed) {
    voice->Start(loop, repeat_from, m_whole ? 0 : m_half);
    m_voice = voice;
    ApplyGains();
    if (m_mixer->AddVoice(voice)) m_voice.reset();
  }
  // The lock is released first because ClosePlayer locks the same non-recursive mutex.
  if (!m_voice) {
    lock.unlock();
    ClosePlayer();
    return true;
  }
  m_state = loop ? 2 : 1;
  m_start_time = m_clock ? m_clock() : 0;
  // Half 0 is already filled, so half 1 is refilled next.
  m_next_half = 1;
  return false;
}

void CSoundPlayer::StopLocked() {
  m_state = 0;
  m_tail = 0;
  m_ended = false;
  if (m_voice) {
    m_voice->Halt();
    m_mixer->RemoveVoice(m_voice);
    m_voice.reset();
  }
}

void CSoundPlayer::Stop() {
  std::lock_guard lock(m_lock);
  StopLocked();
}

void CSoundPlayer::Finish() {
  // Stop takes and releases the lock, so the callback runs without it held.
  Stop();
  // The callback may release this player (and with it the callback).
  const FinishCallback callback = m_finish;
  if (callback) callback();
}

void CSoundPlayer::RefillLocked() {
  // Whole-buffer players and players whose tail has played out have nothing to refill.
  if (m_state == 0 || !m_voice || m_whole || m_ended) return;
  // Every half the mixer has given back, oldest first (both after a stall).
  while (!m_voice->IsHalfReady(m_next_half)) {
    bool ended = false;
    Fill(m_voice->GetBuffer() + m_next_half * m_half, m_half, m_state == 2, ended);
    m_voice->SetHalfReady(m_next_half);
    m_next_half ^= 1;
    if (!ended) continue;
    // The first ended fill sets the tail to 2; each later one counts it down, and at 0 the voice
    // is halted and the player is marked ended.
    if (m_tail == 0) {
      m_tail = 2;
    } else if (--m_tail == 0) {
      m_voice->Halt();
      m_ended = true;
      return;
    }
  }
}

void CSoundPlayer::Refill() {
  std::lock_guard lock(m_lock);
  RefillLocked();
}

void CSoundPlayer::Pump() {
  {
    std::lock_guard lock(m_lock);
    if (m_state == 0 || !m_voice) return;
    if (m_whole) {
      // In whole mode, a sound played once ends when the voice stops playing; a looping whole
      // buffer never ends here.
      if (m_state == 1 && !m_voice->IsPlaying()) m_ended = true;
    } else {
      RefillLocked();
    }
    if (!m_ended) return;
  }
  // Finish runs after the lock scope closes, because it locks again and its callback may re-enter
  // the player.
  Finish();
}

void CSoundPlayer::ApplyGains() {
  if (!m_voice) return;
  const CStereoGain gain = ComputeStereoGain(m_volume, m_pan);
  m_voice->SetGains(gain.left, gain.right);
}

void CSoundPlayer::SetVolume(int32_t volume) {
  std::lock_guard lock(m_lock);
  m_volume = volume;
  ApplyGains();
}

void CSoundPlayer::SetPan(int32_t pan) {
  std::lock_guard lock(m_lock);
  m_pan = pan;
  ApplyGains();
}

int32_t CSilence::Read(void* buffer, int32_t bytes) {
  // Every read is filled with zeros at full length, so a CSilence never ends.
  if (bytes <= 0) return 0;
  std::memset(buffer, 0, static_cast<size_t>(bytes));
  return bytes;
}

}  // namespace velmora
