#pragma once
// CTheora: layer videos in Ogg Theora, decoded with libtheora and libogg.
// A file name_m.ext beside name.ext, when there is one, is a second Theora
// video whose brightness is the alpha of the first, frame by frame.
//
// Frames are decoded on the main thread when the layer draws, up to the
// frame due at that time: the picture follows the frame clock exactly (and
// so the virtual clock of headless runs), never running ahead of it. When
// skipping is allowed and the display has fallen behind by more than the
// delay margin, inter frames are left undecoded until the next key frame,
// at most one second's worth per draw.

#include <ogg/ogg.h>
#include <theora/theoradec.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "layers/surface.h"
#include "video/video_layer.h"

namespace velmora {

class CTheora final : public IVideoLayer {
 public:
  // The frame clock in milliseconds.
  using Clock = std::function<uint32_t()>;

  // Pictures larger than this (in pixels of the coded frame) are refused:
  // a damaged header must not make the decoder allocate gigabytes.
  static constexpr int64_t kMaxFramePixels = int64_t{4096} * 4096;

  // `allow_skip`: frames may be dropped for lateness (never in headless
  // runs, whose screenshots must repeat).
  CTheora(Clock clock, bool allow_skip);
  ~CTheora() override;
  CTheora(const CTheora&) = delete;
  CTheora& operator=(const CTheora&) = delete;

  bool Open(SurfacePtr surface, std::shared_ptr<CFile> stream, bool loop,
            std::string* error) override;
  void Update() override;
  bool IsPlaying() override { return !m_finished; }
  void SetDelayMargin(int32_t milliseconds) override { m_delay_margin = milliseconds; }
  void SetOnFinish(FinishAction action) override { m_on_finish = std::move(action); }
  // Frees the decoder and the Ogg states; the surface keeps its picture.
  void Close();

  // Frames passed so far (decoded or skipped), -1 before the first.
  int32_t GetFrameCounter() const { return m_decoded; }
  bool HasAlphaVideo() const { return m_alpha != nullptr; }
  int32_t GetWidth() const { return static_cast<int32_t>(m_info.pic_width); }
  int32_t GetHeight() const { return static_cast<int32_t>(m_info.pic_height); }

 private:
  // Reads the three headers and allocates the decoder; true on failure.
  bool OpenStream(std::shared_ptr<CFile> stream, bool loop, std::string* error);
  void OpenAlpha();
  // Feeds the next block of the file to the Ogg sync state; false at its end.
  bool ReadBlock();
  // The next packet of the video's logical stream; false at the end of the
  // file (after starting over once per pass when looping).
  bool NextPacket(ogg_packet* packet);
  void Rewind();
  // Passes one frame: decodes it, or with `skip` leaves an inter frame
  // undecoded. False when the video has no more frames.
  bool PassFrame(bool skip);
  // Writes the last decoded picture into the surface.
  void Show();

  Clock m_clock;
  bool m_allow_skip;
  SurfacePtr m_surface;
  std::shared_ptr<CFile> m_stream;
  bool m_loop = false;
  FinishAction m_on_finish;

  ogg_sync_state m_sync{};
  ogg_stream_state m_ogg{};
  // The sync state, m_info and m_comment are made and freed together.
  bool m_sync_ready = false;
  bool m_ogg_ready = false;
  th_info m_info{};
  th_comment m_comment{};
  th_setup_info* m_setup = nullptr;
  th_dec_ctx* m_decoder = nullptr;

  int32_t m_largest_skip = 1;
  int32_t m_delay_margin = -1;
  bool m_started = false;
  uint32_t m_start = 0;
  int32_t m_decoded = -1;
  bool m_finished = true;
  bool m_frame_ready = false;
  bool m_skipping = false;
  // Frames decoded since the last start from the top: a looping file with
  // none would otherwise start over for ever.
  int32_t m_frames_this_pass = 0;
  std::unique_ptr<CTheora> m_alpha;
};

}  // namespace velmora
