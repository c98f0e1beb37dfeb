#include "fonts/glyph_painter.h"

#include <algorithm>
#include <cstddef>

namespace velmora {
namespace {

struct CBgr {
  uint32_t b, g, r;
};

CBgr Split(uint32_t rgb) { return {rgb & 0xFF, (rgb >> 8) & 0xFF, (rgb >> 16) & 0xFF}; }

void Put(uint8_t* pixel, const CBgr& colour, uint32_t alpha) {
  pixel[0] = static_cast<uint8_t>(colour.b);
  pixel[1] = static_cast<uint8_t>(colour.g);
  pixel[2] = static_cast<uint8_t>(colour.r);
  pixel[3] = static_cast<uint8_t>(alpha);
}

// The largest value of each window of 2 * radius + 1 samples centred on
// every sample of a line, samples outside the line counting as 0. Blocks of
// the window's length are scanned once forward and once backward (the van
// Herk / Gil-Werman scheme), so the cost does not grow with the radius:
// every window spans the tail of one block and the head of the next.
void SpreadLine(const uint8_t* line, std::ptrdiff_t step, int32_t count, int32_t radius,
                CGlyphPaintBuffers& buffers, uint8_t* out, std::ptrdiff_t outStep) {
  const int32_t window = 2 * radius + 1;
  const size_t padded = static_cast<size_t>(count) + 2 * static_cast<size_t>(radius);
  std::vector<uint8_t>& head = buffers.blockHead;
  std::vector<uint8_t>& tail = buffers.blockTail;
  head.assign(padded, 0);
  for (int32_t i = 0; i < count; ++i) head[static_cast<size_t>(radius + i)] = line[i * step];
  tail = head;
  for (size_t i = 1; i < padded; ++i) {
    if (i % static_cast<size_t>(window) != 0) head[i] = std::max(head[i], head[i - 1]);
  }
  for (size_t i = padded - 1; i-- > 0;) {
    if ((i + 1) % static_cast<size_t>(window) != 0) tail[i] = std::max(tail[i], tail[i + 1]);
  }
  for (int32_t x = 0; x < count; ++x) {
    out[x * outStep] = std::max(tail[static_cast<size_t>(x)],
                                head[static_cast<size_t>(x) + 2 * static_cast<size_t>(radius)]);
  }
}

// The largest value within `radius` pixels in each direction (a square),
// computed as a row pass then a column pass.
void Spread(const std::vector<uint8_t>& source, int32_t width, int32_t height, int32_t radius,
            CGlyphPaintBuffers& buffers) {
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  buffers.rowMax.assign(count, 0);
  buffers.spread.assign(count, 0);
  for (int32_t y = 0; y < height; ++y) {
    const size_t row = static_cast<size_t>(y) * static_cast<size_t>(width);
    SpreadLine(source.data() + row, 1, width, radius, buffers, buffers.rowMax.data() + row, 1);
  }
  for (int32_t x = 0; x < width; ++x) {
    SpreadLine(buffers.rowMax.data() + x, width, height, radius, buffers,
               buffers.spread.data() + x, width);
  }
}

// The shadow goes under what is drawn: each pixel's alpha is laid, in the
// shadow colour, s pixels right and down. Rows run bottom-up so that every
// source row is read before it is written.
void DropShadow(uint8_t* pixels, int32_t pitch, int32_t width, int32_t height, int32_t offset,
                uint32_t shadowColour) {
  const CBgr shadow = Split(shadowColour);
  const uint32_t channels[3] = {shadow.b, shadow.g, shadow.r};
  for (int32_t y = height - offset - 1; y >= 0; --y) {
    const uint8_t* source = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
    uint8_t* target = pixels + static_cast<std::ptrdiff_t>(y + offset) * pitch;
    for (int32_t x = 0; x + offset < width; ++x) {
      const uint32_t a = source[x * 4 + 3];
      uint8_t* pixel = target + (x + offset) * 4;
      const uint32_t b = pixel[3];
      if (a == 0 || b == 255) continue;
      // p = (1 - n) m + n with m = a / 255 and n = b / 255, in exact
      // integers: every term is scaled by 255 * 255.
      const uint32_t p = (255 - b) * a + 255 * b;
      for (int i = 0; i < 3; ++i) {
        pixel[i] = static_cast<uint8_t>((channels[i] * a * (255 - b) + pixel[i] * b * 255) / p);
      }
      pixel[3] = static_cast<uint8_t>(p / 255);
    }
  }
}

}  // namespace

int32_t GetMaxGlyphEffect(int32_t size) {
  return std::clamp(size / 2, 1, kMaxGlyphEffect);
}

CRegionSize GetGlyphRegionSize(const CGlyphBitmap& glyph, const CGlyphStyle& style) {
  return {glyph.advance + style.shadowOffset + 2 * style.outlineWidth,
          glyph.cellHeight + style.shadowOffset + 2 * style.outlineWidth};
}

void PaintGlyph(const CGlyphBitmap& glyph, const CGlyphStyle& style, uint8_t* pixels, int32_t pitch,
                int32_t width, int32_t height, CGlyphPaintBuffers& buffers) {
  if (width <= 0 || height <= 0) return;
  const int32_t outline = std::max(0, style.outlineWidth);
  const int32_t gx = outline + glyph.left;
  const int32_t gy = outline + glyph.top;
  const bool colourGlyph = glyph.bytesPerPixel == 4;
  const bool hasBitmap = glyph.pixels && glyph.bytesPerPixel != 0;
  const CBgr text = Split(style.textColour);
  const CBgr border = Split(style.outlineColour);

  // Coverage of every pixel: 255 on line rows, else the bitmap's sample.
  std::vector<uint8_t>& coverage = buffers.coverage;
  coverage.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  auto isLineRow = [&](int32_t y) {
    return (style.underline && style.underlinePosition <= y &&
            y < style.underlinePosition + style.underlineSize) ||
           (style.strikeout && style.strikeoutPosition <= y &&
            y < style.strikeoutPosition + style.strikeoutSize);
  };
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = coverage.data() + static_cast<size_t>(y) * width;
    if (isLineRow(y)) {
      std::fill(row, row + width, 255);
      continue;
    }
    if (!hasBitmap || y < gy || y >= gy + glyph.height) continue;
    const uint8_t* source = glyph.pixels + static_cast<std::ptrdiff_t>(y - gy) * glyph.pitch;
    const int32_t from = std::max(0, gx);
    const int32_t to = std::min(width, gx + glyph.width);
    for (int32_t x = from; x < to; ++x) {
      row[x] = colourGlyph ? source[(x - gx) * 4 + 3] : source[x - gx];
    }
  }
  // A colour glyph keeps its own colours; line rows and coverage glyphs take
  // the text colour.
  auto colourAt = [&](int32_t x, int32_t y, uint8_t c) -> CBgr {
    if (!colourGlyph || c == 0 || y < gy || y >= gy + glyph.height || x < gx ||
        x >= gx + glyph.width || isLineRow(y)) {
      return text;
    }
    const uint8_t* pixel =
        glyph.pixels + static_cast<std::ptrdiff_t>(y - gy) * glyph.pitch + (x - gx) * 4;
    return {pixel[0], pixel[1], pixel[2]};
  };

  if (outline == 0) {
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
      const uint8_t* cov = coverage.data() + static_cast<size_t>(y) * width;
      for (int32_t x = 0; x < width; ++x) Put(row + x * 4, colourAt(x, y, cov[x]), cov[x]);
    }
  } else {
    Spread(coverage, width, height, outline, buffers);
    for (int32_t y = 0; y < height; ++y) {
      uint8_t* row = pixels + static_cast<std::ptrdiff_t>(y) * pitch;
      const uint8_t* cov = coverage.data() + static_cast<size_t>(y) * width;
      const uint8_t* near = buffers.spread.data() + static_cast<size_t>(y) * width;
      for (int32_t x = 0; x < width; ++x) {
        const uint32_t c = cov[x];
        if (c == 255) {
          Put(row + x * 4, colourAt(x, y, cov[x]), 255);
        } else if (c > 0) {
          const CBgr colour = colourAt(x, y, cov[x]);
          Put(row + x * 4,
              {(colour.b * c + border.b * (255 - c)) / 255,
               (colour.g * c + border.g * (255 - c)) / 255,
               (colour.r * c + border.r * (255 - c)) / 255},
              255);
        } else {
          Put(row + x * 4, border, near[x]);
        }
      }
    }
  }
  if (style.shadowOffset > 0) {
    DropShadow(pixels, pitch, width, height, style.shadowOffset, style.shadowColour);
  }
}

}  // namespace velmora
