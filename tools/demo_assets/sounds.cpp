#include "sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>

namespace velmora::demo {
namespace {

constexpr double kTau = 2 * std::numbers::pi;

double NoteFrequency(int midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); }

// A tone of `kind` 0 sine, 1 soft triangle, 2 bell (two partials).
double Tone(int kind, double phase) {
  switch (kind) {
    case 1: {
      const double t = phase - std::floor(phase);
      return 4 * std::abs(t - 0.5) - 1;
    }
    case 2:
      return 0.7 * std::sin(kTau * phase) + 0.3 * std::sin(kTau * phase * 2.76);
    default:
      return std::sin(kTau * phase);
  }
}

// A loop of a fixed length. Notes that run past its end wrap round to its
// start, so the loop repeats without a click.
class CLoop {
 public:
  explicit CLoop(double seconds)
      : m_samples(static_cast<size_t>(std::lround(seconds * kSampleRate)), 0.0f) {}

  // A note starting at `start` seconds: attack, then an exponential decay
  // with the given time constant, cut after `length` seconds.
  void Note(int kind, int midi, double start, double length, double gain, double attack,
            double decay) {
    const double frequency = NoteFrequency(midi);
    const auto first = static_cast<size_t>(std::lround(start * kSampleRate));
    const auto count = static_cast<size_t>(std::lround(length * kSampleRate));
    for (size_t i = 0; i < count; ++i) {
      const double t = static_cast<double>(i) / kSampleRate;
      double envelope = t < attack ? t / attack : std::exp(-(t - attack) / decay);
      // A short fade at the cut keeps the end of the note clean.
      const double remaining = length - t;
      if (remaining < 0.02) envelope *= remaining / 0.02;
      m_samples[(first + i) % m_samples.size()] +=
          static_cast<float>(gain * envelope * Tone(kind, frequency * t));
    }
  }

  std::vector<float> Take() { return std::move(m_samples); }

 private:
  std::vector<float> m_samples;
};

// Daytime tune: C major, 112 beats a minute, C - Am - F - G, bass, broken
// chords and a simple melody; four bars.
std::vector<float> DayTune() {
  const double beat = 60.0 / 112;
  CLoop loop(16 * beat);
  const int chords[4][3] = {{60, 64, 67}, {57, 60, 64}, {53, 57, 60}, {55, 59, 62}};
  const int melody[16] = {76, 74, 72, 74, 76, 76, 72, 0, 77, 76, 74, 72, 74, 71, 67, 0};
  for (int bar = 0; bar < 4; ++bar) {
    const double start = bar * 4 * beat;
    loop.Note(0, chords[bar][0] - 24, start, 4 * beat, 0.22, 0.01, 1.2);
    for (int step = 0; step < 8; ++step) {
      const int note = chords[bar][step % 3] + (step >= 4 ? 12 : 0);
      loop.Note(1, note, start + step * beat / 2, beat, 0.07, 0.005, 0.25);
    }
  }
  for (int i = 0; i < 16; ++i) {
    if (melody[i] != 0) loop.Note(0, melody[i], i * beat, beat * 0.95, 0.16, 0.02, 0.5);
  }
  return loop.Take();
}

// Night tune: A minor, slow, soft pads and a bell line; four bars.
std::vector<float> NightTune() {
  const double beat = 60.0 / 76;
  CLoop loop(16 * beat);
  const int chords[4][3] = {{57, 60, 64}, {53, 57, 60}, {48, 52, 55}, {52, 56, 59}};
  const int bells[8] = {76, 72, 69, 72, 77, 72, 71, 68};
  for (int bar = 0; bar < 4; ++bar) {
    const double start = bar * 4 * beat;
    for (int note : chords[bar]) loop.Note(0, note, start, 4 * beat, 0.08, 0.6, 3.0);
    loop.Note(0, chords[bar][0] - 12, start, 4 * beat, 0.16, 0.05, 2.0);
  }
  for (int i = 0; i < 8; ++i) loop.Note(2, bells[i], i * 2 * beat, 2 * beat, 0.14, 0.004, 0.6);
  return loop.Take();
}

std::vector<float> Effect(double seconds) {
  return std::vector<float>(static_cast<size_t>(std::lround(seconds * kSampleRate)), 0.0f);
}

// A short tick for buttons and choices.
std::vector<float> Click() {
  std::vector<float> samples = Effect(0.06);
  for (size_t i = 0; i < samples.size(); ++i) {
    const double t = static_cast<double>(i) / kSampleRate;
    const double frequency = 1800 - 9000 * t;
    samples[i] = static_cast<float>(0.5 * std::exp(-t / 0.012) * std::sin(kTau * frequency * t));
  }
  return samples;
}

// A two-note chime for scene changes.
std::vector<float> Chime() {
  std::vector<float> samples = Effect(1.4);
  const double notes[2][2] = {{0.0, NoteFrequency(84)}, {0.18, NoteFrequency(91)}};
  for (const auto& note : notes) {
    const auto first = static_cast<size_t>(std::lround(note[0] * kSampleRate));
    for (size_t i = first; i < samples.size(); ++i) {
      const double t = static_cast<double>(i - first) / kSampleRate;
      samples[i] += static_cast<float>(0.3 * std::exp(-t / 0.35) * Tone(2, note[1] * t));
    }
  }
  return samples;
}

void PutLe(std::vector<char>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

bool WriteWave(const std::string& path, const std::vector<float>& samples) {
  const auto data_size = static_cast<uint32_t>(samples.size() * 2);
  std::vector<char> bytes;
  bytes.reserve(44 + data_size);
  bytes.insert(bytes.end(), {'R', 'I', 'F', 'F'});
  PutLe(bytes, 36 + data_size, 4);
  bytes.insert(bytes.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  PutLe(bytes, 16, 4);
  PutLe(bytes, 1, 2);  // integer PCM
  PutLe(bytes, 1, 2);  // mono
  PutLe(bytes, kSampleRate, 4);
  PutLe(bytes, kSampleRate * 2, 4);
  PutLe(bytes, 2, 2);
  PutLe(bytes, 16, 2);
  bytes.insert(bytes.end(), {'d', 'a', 't', 'a'});
  PutLe(bytes, data_size, 4);
  for (float sample : samples) {
    const auto value = static_cast<int16_t>(std::lround(std::clamp(sample, -1.0f, 1.0f) * 32767));
    PutLe(bytes, static_cast<uint16_t>(value), 2);
  }
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) {
      out.close();
      std::remove(temporary.c_str());
      return true;
    }
  }
  std::error_code error;
  std::filesystem::rename(temporary, path, error);
  if (error) std::remove(temporary.c_str());
  return static_cast<bool>(error);
}

std::string WriteSounds(const std::string& folder) {
  const struct {
    const char* name;
    std::vector<float> (*make)();
  } sounds[] = {{"bgm_day.wav", DayTune},
                {"bgm_night.wav", NightTune},
                {"se_click.wav", Click},
                {"se_chime.wav", Chime}};
  for (const auto& sound : sounds) {
    if (WriteWave(folder + "/" + sound.name, sound.make())) return sound.name;
  }
  return {};
}

}  // namespace velmora::demo
