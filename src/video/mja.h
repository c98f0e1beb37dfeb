#pragma once
// CMja: the frame-based video format. A file is the letters "MJA", a flags
// byte (bit 0: every frame has an alpha picture), the frames per second
// (uint32, little-endian) and then the frames back to back: a uint32 size
// and that many bytes of a baseline JPEG picture, followed, with alpha, by a
// uint32 size and a greyscale JPEG of the same size whose samples are the
// frame's alpha.
//
// Frames are decoded on demand, on the main thread, when the layer draws.
// Time starts at the first draw after Open; frame k is shown from
// k * 1000 / fps ms on. A looping video starts over after its last frame
// has had its time; any other stops on its last frame, running its finish
// action once.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/jpg.h"
#include "layers/surface.h"
#include "video/video_layer.h"

namespace velmora {

class CMja final : public IVideoLayer {
 public:
  // The frame clock in milliseconds.
  using Clock = std::function<uint32_t()>;

  struct CEntry {
    int32_t offset = 0;  // of the colour picture
    int32_t colour_size = 0;
    int32_t alpha_offset = 0;
    int32_t alpha_size = 0;  // 0 without alpha
  };

  explicit CMja(Clock clock) : m_clock(std::move(clock)) {}

  bool Open(SurfacePtr surface, std::shared_ptr<CFile> stream, bool loop,
            std::string* error) override;
  void Update() override;
  bool IsPlaying() override { return !m_stopped; }
  // Frames are never skipped: the margin does not apply.
  void SetDelayMargin(int32_t) override {}
  void SetOnFinish(FinishAction action) override { m_on_finish = std::move(action); }

  const std::vector<CEntry>& GetFrames() const { return m_frames; }
  bool HasAlpha() const { return (m_flags & 1) != 0; }
  uint32_t GetFramesPerSecond() const { return m_fps; }
  // The frame last shown (-1 before the first).
  int32_t GetShownFrame() const { return m_shown; }

 private:
  bool ReadIndex(std::string* error);
  // Decodes frame `index` into the surface; true on failure (the surface
  // keeps the previous frame).
  bool ShowFrame(int32_t index, std::string* error);

  Clock m_clock;
  CJpg m_jpg;
  SurfacePtr m_surface;
  std::shared_ptr<CFile> m_stream;
  uint8_t m_flags = 0;
  uint32_t m_fps = 0;
  std::vector<CEntry> m_frames;
  bool m_loop = false;
  FinishAction m_on_finish;
  bool m_started = false;
  uint32_t m_start = 0;
  bool m_stopped = true;
  int32_t m_shown = -1;
  std::vector<uint8_t> m_colour;
  std::vector<uint8_t> m_alpha;
  // Each frame is decoded here first, so that a damaged frame never leaves
  // half a picture in the layer.
  CSurface m_decoded;
};

}  // namespace velmora
