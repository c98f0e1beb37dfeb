/*
 * Encodes RGB test pictures into an in-memory Ogg Theora file with libtheora and libogg. Each
 * picture becomes full-range BT.601 YCbCr 4:2:0 in a coded frame padded to multiples of 16. Each
 * frame is fed to the encoder, and its packets are packed into Ogg pages appended to one string.
 * The header packets must all be paged before any frame. TheoraOf encodes the colour pictures, and
 * TheoraAlphaOf encodes each frame's alpha as grey.
 */
#pragma once
// Builds Ogg Theora files for the tests with libtheora's encoder from
// pictures made here (the MJA writer's frames): the colour video, and an
// alpha video whose brightness is each frame's alpha.

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "mja_writer.h"

namespace velmora {

namespace theora_writer_detail {

// The page's header bytes followed by its body bytes are exactly how the page is laid out in an
// Ogg file.
inline void AppendPage(std::string& out, const ogg_page& page) {
  out.append(reinterpret_cast<const char*>(page.header), static_cast<size_t>(page.header_len));
  out.append(reinterpret_cast<const char*>(page.body), static_cast<size_t>(page.body_len));
}

// Rounds to the nearest integer and clamps to 0..255: 255.6 gives 255 and -0.4 gives 0.
inline uint8_t Round(double value) {
  return static_cast<uint8_t>(std::clamp(std::lround(value), 0L, 255L));
}

}  // namespace theora_writer_detail

// `rgb` frames of width x height (3 bytes a pixel), 4:2:0, best quality; a
// key frame every `key_every` frames.
inline std::string EncodeTheora(int width, int height, uint32_t fps,
                                const std::vector<std::vector<uint8_t>>& rgb,
                                int key_every = 64, int serial = 7) {
  using theora_writer_detail::AppendPage;
  using theora_writer_detail::Round;
  th_info info;
  th_info_init(&info);
  // The coded frame is rounded up to a multiple of 16: width 18 gives 32, height 10 gives 16. The
  // picture sits at the top-left corner, since pic_x and pic_y are 0.
  info.frame_width = static_cast<uint32_t>((width + 15) & ~15);
  info.frame_height = static_cast<uint32_t>((height + 15) & ~15);
  info.pic_width = static_cast<uint32_t>(width);
  info.pic_height = static_cast<uint32_t>(height);
  info.pic_x = 0;
  info.pic_y = 0;
  info.fps_numerator = fps;
  info.fps_denominator = 1;
  info.aspect_numerator = 1;
  info.aspect_denominator = 1;
  info.colorspace = TH_CS_UNSPECIFIED;
  info.pixel_fmt = TH_PF_420;
  info.target_bitrate = 0;
  // With target_bitrate 0 the encoder works by quality, and 63 is the top of libtheora's quality
  // range.
  info.quality = 63;
  info.keyframe_granule_shift = 6;
  th_enc_ctx* encoder = th_encode_alloc(&info);
  int frequency = key_every;
  // Forces a key frame every `key_every` frames: with 20, frames 0 and 20 are key frames. The
  // default of 64 equals 1 << keyframe_granule_shift.
  th_encode_ctl(encoder, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &frequency, sizeof frequency);
  ogg_stream_state stream;
  ogg_stream_init(&stream, serial);
  th_comment comment;
  th_comment_init(&comment);
  std::string out;
  ogg_packet packet;
  ogg_page page;
  bool first = true;
  // Flushing right after the first header packet puts it alone on the first page. The flush after
  // the loop pages the rest, so frame data starts on a fresh page.
  while (th_encode_flushheader(encoder, &comment, &packet) > 0) {
    ogg_stream_packetin(&stream, &packet);
    // The first header is alone on the first page.
    if (first) {
      while (ogg_stream_flush(&stream, &page) > 0) AppendPage(out, page);
      first = false;
    }
  }
  while (ogg_stream_flush(&stream, &page) > 0) AppendPage(out, page);
  const int fw = static_cast<int>(info.frame_width);
  const int fh = static_cast<int>(info.frame_height);
  // With 4:2:0, chroma is halved on both axes: a 32x16 frame has 512 luma samples and 128 each of
  // Cb and Cr.
  std::vector<uint8_t> y(static_cast<size_t>(fw * fh));
  std::vector<uint8_t> cb(static_cast<size_t>(fw * fh / 4));
  std::vector<uint8_t> cr(cb.size());
  for (size_t index = 0; index < rgb.size(); ++index) {
    const std::vector<uint8_t>& picture = rgb[index];
    // Full-range BT.601; the padding repeats the edge pixels.
    const auto at = [&](int px, int py, int c) {
      // Reading past the picture falls back to the last column or row: with width 18, px 25 reads
      // px 17.
      px = std::min(px, width - 1);
      py = std::min(py, height - 1);
      return static_cast<double>(picture[static_cast<size_t>((py * width + px) * 3 + c)]);
    };
    for (int py = 0; py < fh; ++py) {
      for (int px = 0; px < fw; ++px) {
        y[static_cast<size_t>(py * fw + px)] =
            Round(0.299 * at(px, py, 0) + 0.587 * at(px, py, 1) + 0.114 * at(px, py, 2));
      }
    }
    for (int py = 0; py < fh / 2; ++py) {
      for (int px = 0; px < fw / 2; ++px) {
        double sb = 0, sr = 0;
        // Each chroma sample is the mean over its 2x2 block; k runs over the offsets (0,0), (1,0),
        // (0,1) and (1,1).
        for (int k = 0; k < 4; ++k) {
          const int qx = px * 2 + k % 2, qy = py * 2 + k / 2;
          const double r = at(qx, qy, 0), g = at(qx, qy, 1), b = at(qx, qy, 2);
          sb += 128 - 0.168736 * r - 0.331264 * g + 0.5 * b;
          sr += 128 + 0.5 * r - 0.418688 * g - 0.081312 * b;
        }
        cb[static_cast<size_t>(py * fw / 2 + px)] = Round(sb / 4);
        cr[static_cast<size_t>(py * fw / 2 + px)] = Round(sr / 4);
      }
    }
    th_ycbcr_buffer buffer;
    // Each plane is given as width, height, stride and data; the stride equals the width because
    // the buffers are packed.
    buffer[0] = {fw, fh, fw, y.data()};
    buffer[1] = {fw / 2, fh / 2, fw / 2, cb.data()};
    buffer[2] = {fw / 2, fh / 2, fw / 2, cr.data()};
    th_encode_ycbcr_in(encoder, buffer);
    // Passing 1 with the final frame marks the end of the stream. pageout only emits full pages,
    // so the flush after the loop writes what remains.
    const int last = index + 1 == rgb.size() ? 1 : 0;
    while (th_encode_packetout(encoder, last, &packet) > 0) {
      ogg_stream_packetin(&stream, &packet);
      while (ogg_stream_pageout(&stream, &page) > 0) AppendPage(out, page);
    }
  }
  while (ogg_stream_flush(&stream, &page) > 0) AppendPage(out, page);
  ogg_stream_clear(&stream);
  th_comment_clear(&comment);
  th_encode_free(encoder);
  th_info_clear(&info);
  return out;
}

inline std::string TheoraOf(int width, int height, uint32_t fps,
                            const std::vector<CMjaFrame>& frames, int key_every = 64) {
  std::vector<std::vector<uint8_t>> rgb;
  for (const CMjaFrame& frame : frames) rgb.push_back(frame.rgb);
  return EncodeTheora(width, height, fps, rgb, key_every);
}

// The alpha video of `frames`: their alpha as grey.
inline std::string TheoraAlphaOf(int width, int height, uint32_t fps,
                                 const std::vector<CMjaFrame>& frames) {
  std::vector<std::vector<uint8_t>> rgb;
  for (const CMjaFrame& frame : frames) {
    std::vector<uint8_t> grey;
    // With equal R, G and B, the luma weights sum to 1, so Y equals the alpha and Cb and Cr stay
    // at 128.
    for (uint8_t a : frame.alpha) grey.insert(grey.end(), {a, a, a});
    rgb.push_back(std::move(grey));
  }
  // Serial 9 keeps the alpha stream distinct from the colour stream's default serial of 7.
  return EncodeTheora(width, height, fps, rgb, 64, 9);
}

inline std::string NumberedTheora(int width, int height, uint32_t fps, int count) {
  return TheoraOf(width, height, fps, NumberedFrames(width, height, count));
}

}  // namespace velmora
