#pragma once
// What the MJA and Theora decoder tests share: a game data folder (the
// storage tests' fixture), a frame clock the test moves, the layer's
// surface and which numbered frame it shows.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "layers/surface.h"
#include "mja_writer.h"
#include "storage/file.h"
#include "storage_fixture.h"
#include "video/video_layer.h"

namespace velmora {

class VideoDecoderTest : public StorageTest {
 protected:
  std::function<uint32_t()> Clock() {
    return [this] { return m_now; };
  }
  // Writes `bytes` as `name` and opens `decoder` on it; true on failure, as
  // Open answers.
  bool OpenOn(IVideoLayer& decoder, const std::string& name, const std::string& bytes,
              bool loop = false) {
    WriteFile(name, Bytes(bytes));
    auto file = std::make_shared<CFile>();
    EXPECT_FALSE(file->Open(name));
    m_error.clear();
    return decoder.Open(m_surface, file, loop, &m_error);
  }
  // Draws once at `time` ms after the start of the clock.
  void DrawOn(IVideoLayer& decoder, uint32_t time) {
    m_now = kStart + time;
    decoder.Update();
  }
  // Which numbered frame shows below the band (-1: none is near).
  int ShownNumber() const {
    return NumberOf(static_cast<uint32_t>(
        m_surface->GetPixel(m_surface->GetWidth() / 2, m_surface->GetHeight() * 3 / 4)));
  }
  int AlphaAt(int x, int y) const {
    return static_cast<int>((static_cast<uint32_t>(m_surface->GetPixel(x, y)) >> 24) & 0xFF);
  }

  static constexpr uint32_t kStart = 5000;
  uint32_t m_now = kStart;
  std::shared_ptr<CSurface> m_surface = std::make_shared<CSurface>();
  std::string m_error;
};

}  // namespace velmora
