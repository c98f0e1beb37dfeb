#include "video/theora.h"

#include <algorithm>
#include <cstring>

#include "storage/file.h"
#include "video/yuv_tables.h"

namespace velmora {

namespace {

constexpr int32_t kBlockSize = 65536;

bool Fail(std::string* error, const std::string& message) {
  if (error != nullptr) *error = message;
  return true;
}

// An empty packet repeats the last frame: it is decoded (cheaply) even
// while skipping, as libtheora would otherwise call it an inter frame.
bool IsInterFrame(ogg_packet& packet) {
  return packet.bytes > 0 && th_packet_iskeyframe(&packet) == 0;
}

// name.ext -> name_m.ext (name -> name_m without an extension).
std::string AlphaName(const std::string& name) {
  const size_t slash = name.find_last_of("/\\");
  const size_t dot = name.rfind('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
    return name + "_m";
  }
  return name.substr(0, dot) + "_m" + name.substr(dot);
}

}  // namespace

CTheora::CTheora(Clock clock, bool allow_skip)
    : m_clock(std::move(clock)), m_allow_skip(allow_skip) {}

CTheora::~CTheora() { Close(); }

void CTheora::Close() {
  m_finished = true;
  if (m_decoder != nullptr) th_decode_free(m_decoder);
  m_decoder = nullptr;
  if (m_setup != nullptr) th_setup_free(m_setup);
  m_setup = nullptr;
  if (m_ogg_ready) ogg_stream_clear(&m_ogg);
  m_ogg_ready = false;
  if (m_sync_ready) {
    th_info_clear(&m_info);
    th_comment_clear(&m_comment);
    ogg_sync_clear(&m_sync);
  }
  m_sync_ready = false;
  if (m_alpha) m_alpha->Close();
}

bool CTheora::Open(SurfacePtr surface, std::shared_ptr<CFile> stream, bool loop,
                   std::string* error) {
  Close();
  m_surface = std::move(surface);
  if (!m_surface) return Fail(error, "Theora: no surface");
  if (OpenStream(std::move(stream), loop, error)) return true;
  if (m_surface->Create(GetWidth(), GetHeight(), kFormatAlpha, 0)) {
    Close();
    return Fail(error, "Theora: picture too large");
  }
  OpenAlpha();
  // The first frame is in the layer from the start.
  if (!PassFrame(false)) {
    Close();
    return Fail(error, "Theora: no frames");
  }
  Show();
  return false;
}

bool CTheora::OpenStream(std::shared_ptr<CFile> stream, bool loop, std::string* error) {
  m_stream = std::move(stream);
  m_loop = loop;
  m_started = false;
  m_decoded = -1;
  m_frame_ready = false;
  m_skipping = false;
  m_frames_this_pass = 0;
  if (!m_stream || !m_stream->IsOpen() || m_stream->Seek(0, kSeekFromStart) != 0) {
    return Fail(error, "Theora: no file");
  }
  ogg_sync_init(&m_sync);
  th_info_init(&m_info);
  th_comment_init(&m_comment);
  m_sync_ready = true;
  // Headers: the first logical stream whose first packet is a Theora header
  // is the video; any other stream (sound, say) is passed over.
  int headers = 0;
  while (headers < 3) {
    ogg_page page;
    const int got = ogg_sync_pageout(&m_sync, &page);
    if (got < 0) continue;  // bytes skipped to the next page
    if (got == 0) {
      if (!ReadBlock()) return Fail(error, "Theora: no video headers");
      continue;
    }
    if (!m_ogg_ready) {
      if (!ogg_page_bos(&page)) continue;
      ogg_stream_init(&m_ogg, ogg_page_serialno(&page));
      m_ogg_ready = true;
    }
    if (ogg_stream_pagein(&m_ogg, &page) != 0) continue;  // another stream
    ogg_packet packet;
    int out = 0;
    while (headers < 3 && (out = ogg_stream_packetpeek(&m_ogg, &packet)) != 0) {
      if (out < 0) {
        ogg_stream_packetout(&m_ogg, &packet);
        continue;
      }
      const int result = th_decode_headerin(&m_info, &m_comment, &m_setup, &packet);
      if (result <= 0) {
        if (headers == 0 && ogg_page_bos(&page)) {
          // A stream of another kind: look for the video in the next one.
          ogg_stream_clear(&m_ogg);
          m_ogg_ready = false;
          break;
        }
        return Fail(error, "Theora: bad or missing header");
      }
      ogg_stream_packetout(&m_ogg, &packet);
      ++headers;
    }
  }
  if (m_info.pic_width == 0 || m_info.pic_height == 0 ||
      int64_t{m_info.frame_width} * m_info.frame_height > kMaxFramePixels) {
    return Fail(error, "Theora: bad picture size");
  }
  if (m_info.fps_numerator == 0 || m_info.fps_denominator == 0) {
    return Fail(error, "Theora: no frame rate");
  }
  const uint64_t fps_ceil = (uint64_t{m_info.fps_numerator} + m_info.fps_denominator - 1) /
                            m_info.fps_denominator;
  m_largest_skip = static_cast<int32_t>(std::clamp<uint64_t>(fps_ceil, 1, 1000));
  m_decoder = th_decode_alloc(&m_info, m_setup);
  if (m_decoder == nullptr) return Fail(error, "Theora: cannot make the decoder");
  m_finished = false;
  return false;
}

void CTheora::OpenAlpha() {
  m_alpha.reset();
  std::unique_ptr<CFile> file = m_stream->Clone(false);
  if (!file || file->Open(AlphaName(m_stream->GetName()))) return;
  auto alpha = std::make_unique<CTheora>(m_clock, false);
  // An alpha video that cannot be read, or of another size, is dropped.
  if (alpha->OpenStream(std::shared_ptr<CFile>(std::move(file)), m_loop, nullptr) ||
      alpha->GetWidth() != GetWidth() || alpha->GetHeight() != GetHeight()) {
    return;
  }
  m_alpha = std::move(alpha);
}

bool CTheora::ReadBlock() {
  char* buffer = ogg_sync_buffer(&m_sync, kBlockSize);
  if (buffer == nullptr) return false;
  const int32_t got = m_stream->Read(buffer, kBlockSize);
  if (got <= 0) return false;
  ogg_sync_wrote(&m_sync, got);
  return true;
}

void CTheora::Rewind() {
  m_stream->Seek(0, kSeekFromStart);
  ogg_sync_reset(&m_sync);
  ogg_stream_reset(&m_ogg);
  m_frames_this_pass = 0;
}

bool CTheora::NextPacket(ogg_packet* packet) {
  bool rewound = false;
  while (true) {
    const int out = ogg_stream_packetout(&m_ogg, packet);
    if (out > 0) return true;
    if (out < 0) continue;  // a gap in the data
    ogg_page page;
    const int got = ogg_sync_pageout(&m_sync, &page);
    if (got > 0) {
      ogg_stream_pagein(&m_ogg, &page);  // pages of other streams are refused
      continue;
    }
    if (got < 0 || ReadBlock()) continue;
    // The end of the file. A loop starts over, unless a whole pass gave no
    // frame at all.
    if (!m_loop || rewound || m_frames_this_pass == 0) return false;
    Rewind();
    rewound = true;
  }
}

bool CTheora::PassFrame(bool skip) {
  if (m_decoder == nullptr) return false;
  ogg_packet packet;
  while (NextPacket(&packet)) {
    // Headers again after a loop started over.
    if (th_packet_isheader(&packet) != 0) continue;
    if (skip || m_skipping) {
      if (IsInterFrame(packet)) {
        m_skipping = true;
        ++m_decoded;
        return true;
      }
    }
    // Granule positions are not used: frames are counted here.
    const int result = th_decode_packetin(m_decoder, &packet, nullptr);
    if (result == 0) {
      m_frame_ready = true;
      m_skipping = false;
    } else if (result != TH_DUPFRAME) {
      continue;  // a damaged packet is dropped and not counted
    }
    ++m_decoded;
    ++m_frames_this_pass;
    return true;
  }
  return false;
}

void CTheora::Show() {
  if (m_decoder == nullptr) return;
  // The alpha video passes as many frames as this one (it keeps its last
  // picture when it is shorter). Either may have a new picture while the
  // other repeats its last one.
  const uint8_t* alpha_rows = nullptr;
  int alpha_stride = 0;
  if (m_alpha) {
    while (m_alpha->m_decoded < m_decoded && m_alpha->PassFrame(false)) {
    }
    if (m_alpha->m_frame_ready) m_frame_ready = true;
    m_alpha->m_frame_ready = false;
  }
  if (!m_frame_ready) return;
  m_frame_ready = false;
  th_ycbcr_buffer yuv;
  if (th_decode_ycbcr_out(m_decoder, yuv) != 0) return;
  if (m_alpha) {
    th_ycbcr_buffer alpha_yuv;
    if (m_alpha->m_decoded >= 0 && m_alpha->m_decoder != nullptr &&
        th_decode_ycbcr_out(m_alpha->m_decoder, alpha_yuv) == 0) {
      alpha_rows = alpha_yuv[0].data + int64_t{m_alpha->m_info.pic_y} * alpha_yuv[0].stride +
                   m_alpha->m_info.pic_x;
      alpha_stride = alpha_yuv[0].stride;
    }
  }
  const CYuvTables& tables = CYuvTables::Get();
  // The chroma planes may be subsampled either way (4:2:0, 4:2:2, 4:4:4):
  // the shift follows from their size.
  const int x_shift = yuv[1].width < yuv[0].width ? 1 : 0;
  const int y_shift = yuv[1].height < yuv[0].height ? 1 : 0;
  const int32_t width = GetWidth();
  const int32_t height = GetHeight();
  const int32_t left = static_cast<int32_t>(m_info.pic_x);
  const int32_t top = static_cast<int32_t>(m_info.pic_y);
  ISurface& target = *m_surface;
  if (target.GetWidth() != width || target.GetHeight() != height) return;
  target.Lock();
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* out = target.GetRow(y);
    if (out == nullptr) return;
    const int32_t fy = top + y;
    const uint8_t* luma = yuv[0].data + int64_t{fy} * yuv[0].stride;
    const uint8_t* cb = yuv[1].data + int64_t{fy >> y_shift} * yuv[1].stride;
    const uint8_t* cr = yuv[2].data + int64_t{fy >> y_shift} * yuv[2].stride;
    const uint8_t* alpha = alpha_rows != nullptr ? alpha_rows + int64_t{y} * alpha_stride : nullptr;
    for (int32_t x = 0; x < width; ++x) {
      const int32_t fx = left + x;
      tables.ToBgr(luma[fx], cb[fx >> x_shift], cr[fx >> x_shift], out + x * 4);
      out[x * 4 + 3] = alpha != nullptr ? alpha[x] : 0xFF;
    }
  }
  target.ExtendEdges();
}

void CTheora::Update() {
  if (m_finished) return;
  const uint32_t now = m_clock();
  if (!m_started) {
    m_started = true;
    m_start = now;
  }
  // Frame f is due from f * 1000 * den / num ms on, in exact integers.
  const uint64_t elapsed = now - m_start;
  const uint64_t due64 =
      elapsed * m_info.fps_numerator / (uint64_t{1000} * m_info.fps_denominator);
  const auto due = static_cast<int32_t>(std::min<uint64_t>(due64, INT32_MAX));
  bool ended = false;
  int32_t skipped = 0;
  while (m_decoded < due) {
    // Late by more than the margin: inter frames up to the due one are
    // passed undecoded, at most one second's worth per draw.
    const int64_t behind = int64_t{due} - m_decoded - 1;
    const int64_t late_ms =
        behind * 1000 * m_info.fps_denominator / m_info.fps_numerator;
    const bool skip = m_allow_skip && m_delay_margin >= 0 && behind > 0 &&
                      late_ms > m_delay_margin && skipped < m_largest_skip;
    if (!PassFrame(skip)) {
      ended = true;
      break;
    }
    if (skip) ++skipped;
  }
  Show();
  if (!ended) return;
  // The last picture stays; the action may replace this very layer.
  Close();
  if (m_on_finish) {
    FinishAction action = std::move(m_on_finish);
    m_on_finish = nullptr;
    action();
  }
}

}  // namespace velmora
