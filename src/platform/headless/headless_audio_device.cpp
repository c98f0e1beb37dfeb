// The audio devices without a sound card: the headless runner's device,
// which renders exactly one engine frame of sound (735 frames at 44,100 Hz)
// after every engine frame and may write it to a WAV file, and the null
// device, which renders what the engine clock says has played.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/audio_device.h"

namespace velmora {
namespace {

constexpr int32_t kFramesPerEngineFrame = IAudioDevice::kDefaultSampleRate / 60;
// At most one second is caught up at once after a stall.
constexpr int64_t kMaxCatchUp = IAudioDevice::kDefaultSampleRate;
constexpr uint32_t kMaxDataBytes = 0xFFFFFFFFu - 36;

void PutU32(uint8_t* p, uint32_t value) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
}
void PutU16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}

// The 44-byte header of a 16-bit stereo PCM WAV with `data_bytes` of data.
void MakeWaveHeader(uint8_t* header, uint32_t data_bytes) {
  std::memcpy(header, "RIFF", 4);
  PutU32(header + 4, 36 + data_bytes);
  std::memcpy(header + 8, "WAVEfmt ", 8);
  PutU32(header + 16, 16);
  PutU16(header + 20, 1);
  PutU16(header + 22, 2);
  PutU32(header + 24, IAudioDevice::kDefaultSampleRate);
  PutU32(header + 28, IAudioDevice::kDefaultSampleRate * 4);
  PutU16(header + 32, 4);
  PutU16(header + 34, 16);
  std::memcpy(header + 36, "data", 4);
  PutU32(header + 40, data_bytes);
}

class CFrameAudioDevice final : public IAudioDevice {
 public:
  // `by_clock`: render what the clock says has passed; otherwise one engine
  // frame of sound per call.
  explicit CFrameAudioDevice(bool by_clock) : m_by_clock(by_clock) {}
  ~CFrameAudioDevice() override { Close(); }

  // Opens the WAV file (a temporary beside it); true on failure.
  bool OpenFile(const std::string& path) {
    m_path = path;
    m_temporary = path + ".tmp";
    m_file = std::fopen(m_temporary.c_str(), "wb");
    if (m_file == nullptr) return true;
    uint8_t header[44];
    MakeWaveHeader(header, 0);
    return std::fwrite(header, 1, sizeof header, m_file) != sizeof header;
  }

  int32_t GetSampleRate() const override { return kDefaultSampleRate; }
  void SetSource(IAudioSource* source) override { m_source = source; }

  void AfterFrame(uint32_t now) override {
    if (m_closed) return;
    int64_t frames = kFramesPerEngineFrame;
    if (m_by_clock) {
      if (!m_started) {
        m_started = true;
        m_last = now;
        return;
      }
      m_elapsed += static_cast<uint32_t>(now - m_last);
      m_last = now;
      const int64_t due = m_elapsed * kDefaultSampleRate / 1000;
      frames = std::min(due - m_rendered, kMaxCatchUp);
      m_rendered = due;
    }
    if (frames <= 0) return;
    m_samples.resize(static_cast<size_t>(frames) * 2);
    if (m_source != nullptr) {
      m_source->Render(m_samples.data(), static_cast<int32_t>(frames));
    } else {
      std::fill(m_samples.begin(), m_samples.end(), int16_t{0});
    }
    if (m_file != nullptr) Write(frames);
  }

  bool Close() override {
    if (m_closed) return m_failed;
    m_closed = true;
    if (m_file == nullptr) return m_failed;
    uint8_t header[44];
    MakeWaveHeader(header, m_data_bytes);
    if (std::fseek(m_file, 0, SEEK_SET) != 0 || std::fwrite(header, 1, 44, m_file) != 44) {
      m_failed = true;
    }
    if (std::fclose(m_file) != 0) m_failed = true;
    m_file = nullptr;
    if (m_failed || std::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
      std::remove(m_temporary.c_str());
      m_failed = true;
    }
    return m_failed;
  }

 private:
  void Write(int64_t frames) {
    const uint32_t bytes = static_cast<uint32_t>(frames * 4);
    if (m_data_bytes > kMaxDataBytes - bytes) {
      m_failed = true;
      return;
    }
    // Little-endian 16-bit samples, whatever the machine's order.
    m_bytes.resize(bytes);
    for (size_t i = 0; i < m_samples.size(); ++i) {
      const auto value = static_cast<uint16_t>(m_samples[i]);
      m_bytes[2 * i] = static_cast<uint8_t>(value);
      m_bytes[2 * i + 1] = static_cast<uint8_t>(value >> 8);
    }
    if (std::fwrite(m_bytes.data(), 1, bytes, m_file) != bytes) m_failed = true;
    m_data_bytes += bytes;
  }

  bool m_by_clock;
  IAudioSource* m_source = nullptr;
  std::vector<int16_t> m_samples;
  std::vector<uint8_t> m_bytes;
  bool m_started = false;
  uint32_t m_last = 0;
  int64_t m_elapsed = 0;
  int64_t m_rendered = 0;
  std::string m_path;
  std::string m_temporary;
  std::FILE* m_file = nullptr;
  uint32_t m_data_bytes = 0;
  bool m_failed = false;
  bool m_closed = false;
};

}  // namespace

std::shared_ptr<IAudioDevice> CreateNullAudioDevice() {
  return std::make_shared<CFrameAudioDevice>(true);
}

std::shared_ptr<IAudioDevice> CreateHeadlessAudioDevice(std::optional<std::string> path) {
  auto device = std::make_shared<CFrameAudioDevice>(false);
  if (path && device->OpenFile(*path)) {
    device->Close();
    return nullptr;
  }
  return device;
}

}  // namespace velmora
