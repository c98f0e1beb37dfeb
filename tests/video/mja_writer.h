#pragma once
// Builds MJA files for the tests from pictures made here: each frame a
// colour picture (RGB samples) and, with alpha, a greyscale picture, both
// encoded with libjpeg at the best quality.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "image_fixture.h"

namespace velmora {
using testing_images::EncodeJpeg;
}

namespace velmora {

struct CMjaFrame {
  std::vector<uint8_t> rgb;    // width * height * 3
  std::vector<uint8_t> alpha;  // width * height, or empty
};

inline void PutLe32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>(value >> (8 * i)));
}

// An MJA file of already encoded pictures (alpha pictures may be empty
// when `alpha` is false).
inline std::string MjaOfJpegs(uint32_t fps, bool alpha,
                              const std::vector<std::vector<uint8_t>>& colour,
                              const std::vector<std::vector<uint8_t>>& grey) {
  std::string out = "MJA";
  out.push_back(alpha ? '\x01' : '\x00');
  PutLe32(out, fps);
  for (size_t i = 0; i < colour.size(); ++i) {
    PutLe32(out, static_cast<uint32_t>(colour[i].size()));
    out.append(colour[i].begin(), colour[i].end());
    if (alpha) {
      PutLe32(out, static_cast<uint32_t>(grey[i].size()));
      out.append(grey[i].begin(), grey[i].end());
    }
  }
  return out;
}

inline std::string MakeMja(int width, int height, uint32_t fps,
                           const std::vector<CMjaFrame>& frames) {
  const bool alpha = !frames.empty() && !frames[0].alpha.empty();
  std::vector<std::vector<uint8_t>> colour;
  std::vector<std::vector<uint8_t>> grey;
  for (const CMjaFrame& frame : frames) {
    colour.push_back(EncodeJpeg(width, height, 3, frame.rgb));
    if (alpha) grey.push_back(EncodeJpeg(width, height, 1, frame.alpha));
  }
  return MjaOfJpegs(fps, alpha, colour, grey);
}

// A frame of one colour with a darker band across its top quarter (so that
// the picture's orientation shows), opaque unless `alpha` is given: then the
// left half has that alpha and the right half is opaque.
inline CMjaFrame SolidFrame(int width, int height, uint8_t r, uint8_t g, uint8_t b,
                            int alpha = -1) {
  CMjaFrame frame;
  for (int y = 0; y < height; ++y) {
    const bool band = y < height / 4;
    for (int x = 0; x < width; ++x) {
      frame.rgb.push_back(band ? r / 2 : r);
      frame.rgb.push_back(band ? g / 2 : g);
      frame.rgb.push_back(band ? b / 2 : b);
      if (alpha >= 0) frame.alpha.push_back(x < width / 2 ? static_cast<uint8_t>(alpha) : 255);
    }
  }
  return frame;
}

// The colour of frame `index` of the tests' numbered videos: far apart for
// every index below 10.
inline void NumberedColour(int index, uint8_t& r, uint8_t& g, uint8_t& b) {
  r = static_cast<uint8_t>(index * 25);
  g = static_cast<uint8_t>(240 - index * 20);
  b = static_cast<uint8_t>(index % 2 == 0 ? 40 : 200);
}

// Which numbered colour a pixel (0xAARRGGBB) shows, give or take what the
// encoding costs (-1: none is near).
inline int NumberOf(uint32_t pixel) {
  for (int i = 0; i < 10; ++i) {
    uint8_t r, g, b;
    NumberedColour(i, r, g, b);
    if (std::abs(static_cast<int>((pixel >> 16) & 0xFF) - r) <= 4 &&
        std::abs(static_cast<int>((pixel >> 8) & 0xFF) - g) <= 4 &&
        std::abs(static_cast<int>(pixel & 0xFF) - b) <= 4) {
      return i;
    }
  }
  return -1;
}

// `count` frames of the numbered colours, 0 to 9 and over again.
inline std::vector<CMjaFrame> NumberedFrames(int width, int height, int count) {
  std::vector<CMjaFrame> frames;
  for (int i = 0; i < count; ++i) {
    uint8_t r, g, b;
    NumberedColour(i % 10, r, g, b);
    frames.push_back(SolidFrame(width, height, r, g, b));
  }
  return frames;
}

inline std::string NumberedMja(int width, int height, uint32_t fps, int count) {
  return MakeMja(width, height, fps, NumberedFrames(width, height, count));
}

}  // namespace velmora
