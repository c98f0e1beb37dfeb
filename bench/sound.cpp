// Sound benchmarks: sixteen channels (Vorbis and WAV, two of them resampled)
// played for ten seconds of audio as the program plays them (players pumped
// once per engine frame, the mixer called in 1,024-frame blocks as the audio
// device calls it), with the share of one core and the slowest mixer call;
// the same with sixteen WAV channels that all need resampling (22,050 and
// 48,000 Hz on the 44,100 Hz mixer); the resampling alone, libsoxr against
// the engine's former windowed sinc, side by side; and decoding one Ogg
// Vorbis file through the loader against plain vorbisfile on the same file.
#include <benchmark/benchmark.h>
#include <vorbis/vorbisfile.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "sinc_resampler.h"
#include "sound/audio_mixer.h"
#include "sound/resampler.h"
#include "sound/sound_loaders.h"
#include "sound/sound_player.h"
#include "storage/encoding.h"
#include "storage/file_factory.h"
#include "storage/system_path.h"

namespace velmora {
namespace {

constexpr int32_t kRate = 44100;
constexpr int32_t kSeconds = 10;

void Put(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// A stereo 16-bit WAV of a chord that changes over time (so that the
// encoder has real work).
std::string MakeWave(int32_t rate, int32_t seconds, double pitch) {
  std::string data;
  const int32_t frames = rate * seconds;
  data.reserve(static_cast<size_t>(frames) * 4);
  for (int32_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate;
    const double v = 6000 * std::sin(2 * M_PI * pitch * t) +
                     3000 * std::sin(2 * M_PI * pitch * 1.5 * t + std::sin(t)) +
                     1500 * std::sin(2 * M_PI * pitch * 2.01 * t * (1 + 0.01 * std::sin(3 * t)));
    Put(data, static_cast<uint16_t>(static_cast<int16_t>(v)), 2);
    Put(data, static_cast<uint16_t>(static_cast<int16_t>(v * 0.8)), 2);
  }
  std::string file = "RIFF";
  Put(file, static_cast<uint32_t>(36 + data.size()), 4);
  file += "WAVEfmt ";
  Put(file, 16, 4);
  Put(file, 1, 2);
  Put(file, 2, 2);
  Put(file, static_cast<uint32_t>(rate), 4);
  Put(file, static_cast<uint32_t>(rate * 4), 4);
  Put(file, 4, 2);
  Put(file, 16, 2);
  file += "data";
  Put(file, static_cast<uint32_t>(data.size()), 4);
  return file + data;
}

// The sound files, made once per process in a temporary game folder.
class Fixture {
 public:
  static Fixture& Get() {
    static Fixture fixture;
    return fixture;
  }
  ~Fixture() {
    std::error_code ignored;
    std::filesystem::remove_all(m_dir, ignored);
  }
  bool HasOgg() const { return m_ogg; }
  std::string Path(const std::string& name) const { return (m_dir / name).string(); }
  std::shared_ptr<CFileFactory> files = std::make_shared<CVelmoraPackFileFactory>();

 private:
  Fixture() {
    m_dir = std::filesystem::temp_directory_path() / "velmora-bench-sound";
    std::filesystem::create_directories(m_dir);
    SetGameDataFolder(m_dir.string());
    SetDefaultNameEncoding(kEncodingUtf8);
    std::ofstream(m_dir / "music.wav", std::ios::binary) << MakeWave(kRate, 12, 220);
    std::ofstream(m_dir / "low.wav", std::ios::binary) << MakeWave(22050, 12, 330);
    std::ofstream(m_dir / "high.wav", std::ios::binary) << MakeWave(48000, 12, 294);
    std::ofstream(m_dir / "long.wav", std::ios::binary) << MakeWave(kRate, 60, 262);
    const std::string encode = "oggenc -Q -q 4 -o '";
    m_ogg =
        std::system((encode + Path("music.ogg") + "' '" + Path("music.wav") + "'").c_str()) == 0 &&
        std::system((encode + Path("long.ogg") + "' '" + Path("long.wav") + "'").c_str()) == 0;
  }
  std::filesystem::path m_dir;
  bool m_ogg = false;
};

// Sixteen looping channels: 8 Vorbis, 6 WAV at the device rate, 2 WAV at
// 22,050 Hz; ten seconds of audio per iteration.
void BM_Mix16Channels(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  if (!fixture.HasOgg()) {
    state.SkipWithError("oggenc is not installed");
    return;
  }
  auto mixer = std::make_shared<CAudioMixer>(kRate);
  auto loaders = CSoundLoaders::CreateDefault(fixture.files);
  std::vector<std::shared_ptr<CSoundPlayer>> players;
  for (int i = 0; i < 16; ++i) {
    const char* name = i < 8 ? "music.ogg" : i < 14 ? "music.wav" : "low.wav";
    SoundPtr sound;
    if (loaders->LoadByName(sound, name)) {
      state.SkipWithError("cannot load the sounds");
      return;
    }
    auto player = std::make_shared<CSoundPlayer>(mixer, [] { return 0u; });
    player->OpenPlayer(sound, 0);
    player->SetVolume(300 + 40 * i);
    player->SetPan(-800 + 100 * i);
    player->Play(true);
    players.push_back(player);
  }
  std::vector<int16_t> block(1024 * 2);
  double cpu_seconds = 0;
  mixer->ResetRenderTimes();
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    int64_t owed = 0;
    for (int frame = 0; frame < 60 * kSeconds; ++frame) {
      for (const auto& player : players) player->Pump();
      owed += kRate / 60;
      while (owed >= 1024) {
        mixer->Render(block.data(), 1024);
        owed -= 1024;
      }
    }
    benchmark::DoNotOptimize(block.data());
    cpu_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["core_percent"] = 100.0 * cpu_seconds / iterations / kSeconds;
  state.counters["mixer_core_percent"] = 100.0 *
                                         static_cast<double>(mixer->GetTotalRenderNanoseconds()) *
                                         1e-9 / iterations / kSeconds;
  state.counters["worst_callback_us"] =
      static_cast<double>(mixer->GetWorstRenderNanoseconds()) / 1000.0;
  state.counters["callback_budget_us"] = 1024.0 * 1e6 / kRate;
}
BENCHMARK(BM_Mix16Channels)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sixteen looping WAV channels through the players and the mixer, all of
// them resampled: eight at 22,050 Hz, eight at 48,000 Hz.
void BM_Mix16ResampledChannels(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  auto mixer = std::make_shared<CAudioMixer>(kRate);
  auto loaders = CSoundLoaders::CreateDefault(fixture.files);
  std::vector<std::shared_ptr<CSoundPlayer>> players;
  for (int i = 0; i < 16; ++i) {
    SoundPtr sound;
    if (loaders->LoadByName(sound, i % 2 == 0 ? "low.wav" : "high.wav")) {
      state.SkipWithError("cannot load the sounds");
      return;
    }
    auto player = std::make_shared<CSoundPlayer>(mixer, [] { return 0u; });
    player->OpenPlayer(sound, 0);
    player->SetVolume(300 + 40 * i);
    player->Play(true);
    players.push_back(player);
  }
  std::vector<int16_t> block(1024 * 2);
  mixer->ResetRenderTimes();
  for (auto _ : state) {
    int64_t owed = 0;
    for (int frame = 0; frame < 60 * kSeconds; ++frame) {
      for (const auto& player : players) player->Pump();
      owed += kRate / 60;
      while (owed >= 1024) {
        mixer->Render(block.data(), 1024);
        owed -= 1024;
      }
    }
    benchmark::DoNotOptimize(block.data());
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["mixer_core_percent"] = 100.0 *
                                         static_cast<double>(mixer->GetTotalRenderNanoseconds()) *
                                         1e-9 / iterations / kSeconds;
  state.counters["worst_callback_us"] =
      static_cast<double>(mixer->GetWorstRenderNanoseconds()) / 1000.0;
}
BENCHMARK(BM_Mix16ResampledChannels)->Unit(benchmark::kMillisecond)->UseRealTime();

// One channel's source for the resampling benchmarks: a second of 16-bit
// stereo at `rate`, looped.
struct CLoopedSource {
  explicit CLoopedSource(int32_t rate) : samples(static_cast<size_t>(rate) * 2) {
    for (size_t i = 0; i < samples.size(); i += 2) {
      const double t = static_cast<double>(i / 2) / rate;
      samples[i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 440 * t));
      samples[i + 1] = static_cast<int16_t>(7000 * std::sin(2 * M_PI * 660 * t));
    }
  }
  void Next(float& left, float& right) {
    left = samples[position];
    right = samples[position + 1];
    position = position + 2 == samples.size() ? 0 : position + 2;
  }
  std::vector<int16_t> samples;
  size_t position = 0;
};

// Sixteen channels resampled to 44,100 Hz (eight from 22,050 Hz, eight from
// 48,000 Hz) and summed, in the mixer's 512-frame pieces: ten seconds of
// output per iteration. `Soxr` picks libsoxr or the former windowed sinc.
template <bool Soxr>
void BM_Resample16Channels(benchmark::State& state) {
  std::vector<CLoopedSource> sources;
  std::vector<std::unique_ptr<CResampler>> soxr;
  std::vector<std::unique_ptr<CSincResampler>> sinc;
  for (int i = 0; i < 16; ++i) {
    const int32_t rate = i % 2 == 0 ? 22050 : 48000;
    sources.emplace_back(rate);
    if (Soxr) {
      soxr.push_back(std::make_unique<CResampler>(rate, kRate));
    } else {
      sinc.push_back(std::make_unique<CSincResampler>(rate, kRate));
    }
  }
  std::vector<float> sum(512 * 2);
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int32_t done = 0; done < kRate * kSeconds; done += 512) {
      std::fill(sum.begin(), sum.end(), 0.0f);
      for (size_t c = 0; c < sources.size(); ++c) {
        CLoopedSource& source = sources[c];
        if constexpr (Soxr) {
          soxr[c]->Process(sum.data(), 512, 0.5f, 0.5f, [&](float* buffer, int32_t count) {
            for (int32_t i = 0; i < count; ++i) source.Next(buffer[2 * i], buffer[2 * i + 1]);
            return count;
          });
        } else {
          sinc[c]->Process(sum.data(), 512, 0.5f, 0.5f, [&](float& left, float& right) {
            source.Next(left, right);
            return true;
          });
        }
      }
      benchmark::DoNotOptimize(sum.data());
    }
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double per_iteration = seconds / static_cast<double>(state.iterations());
  state.counters["core_percent"] = 100.0 * per_iteration / kSeconds;
  state.counters["core_percent_per_channel"] = 100.0 * per_iteration / kSeconds / 16;
}
BENCHMARK(BM_Resample16Channels<true>)->Name("BM_Resample16Channels/soxr")
    ->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Resample16Channels<false>)->Name("BM_Resample16Channels/former_sinc")
    ->Unit(benchmark::kMillisecond)->UseRealTime();

// One minute of Vorbis decoded through the loader (the file layer's
// callbacks), in the players' 64 KB reads.
void BM_DecodeVorbisLoader(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  if (!fixture.HasOgg()) {
    state.SkipWithError("oggenc is not installed");
    return;
  }
  auto loaders = CSoundLoaders::CreateDefault(fixture.files);
  std::vector<char> buffer(65536);
  int64_t bytes = 0;
  for (auto _ : state) {
    SoundPtr sound;
    if (loaders->LoadByName(sound, "long.ogg")) {
      state.SkipWithError("cannot load");
      return;
    }
    for (;;) {
      const int32_t n = sound->Read(buffer.data(), static_cast<int32_t>(buffer.size()));
      if (n <= 0) break;
      bytes += n;
    }
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DecodeVorbisLoader)->Unit(benchmark::kMillisecond);

// The same file with plain vorbisfile (its own stdio reading).
void BM_DecodeVorbisPlain(benchmark::State& state) {
  Fixture& fixture = Fixture::Get();
  if (!fixture.HasOgg()) {
    state.SkipWithError("oggenc is not installed");
    return;
  }
  const std::string path = fixture.Path("long.ogg");
  std::vector<char> buffer(65536);
  int64_t bytes = 0;
  for (auto _ : state) {
    OggVorbis_File file;
    if (ov_fopen(path.c_str(), &file) != 0) {
      state.SkipWithError("cannot open");
      return;
    }
    int link = 0;
    for (;;) {
      int32_t got = 0;
      while (got < static_cast<int32_t>(buffer.size())) {
        const long n = ov_read(&file, buffer.data() + got, static_cast<int>(buffer.size()) - got, 0,
                               2, 1, &link);
        if (n <= 0) break;
        got += static_cast<int32_t>(n);
      }
      if (got == 0) break;
      bytes += got;
    }
    ov_clear(&file);
  }
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_DecodeVorbisPlain)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace velmora

BENCHMARK_MAIN();
