/*
 * Implements the canvas: colour helpers, shape builders that return distance closures, and the
 * painting methods. Every painting method ends in Blend, which lays a straight-alpha colour over a
 * pixel with its alpha scaled by a coverage. Fill and FillWithin get that coverage from the
 * shape's distance at each pixel centre through Coverage, which gives a one-pixel edge. Text turns
 * the block-letter table into a union of small rounded squares and fills only their bounding box.
 * ToArgb is the last step, turning the float pixels into 8-bit words.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>

namespace velmora::demo {
namespace {

// Block letters, 5 x 7, one string per row ('#' set).
struct SLetter {
  char letter;
  const char* rows[7];
};

// FindLetter searches this table linearly by character, and Text reads each of the seven rows, top
// first, by column 0 to 4. Only capitals and the digits 1 to 3 are listed, so anything else, lower
// case included, draws nothing but still takes a letter's width.
constexpr SLetter kLetters[] = {
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "#.#.#", ".#.#."}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    // The digits the save menu numbers its slots with.
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
};

const SLetter* FindLetter(char c) {
  for (const SLetter& letter : kLetters) {
    if (letter.letter == c) return &letter;
  }
  return nullptr;  // a space, or a letter we do not draw
}

// Distance is taken at the pixel centre, so coverage ramps linearly across one pixel centred on
// the edge. A distance of -0.5 or less gives 1, a distance of 0 gives 0.5, and +0.5 or more gives
// 0.
float Coverage(float distance) { return std::clamp(0.5f - distance, 0.0f, 1.0f); }

}  // namespace

// Each byte is divided by 255: 0xFFD86B gives r 1.0, g 216/255 ≈ 0.85 and b 107/255 ≈ 0.42. The
// alpha is passed through as given.
SColour Rgb(uint32_t rgb, float alpha) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
          static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
          alpha};
}

SColour Mix(const SColour& from, const SColour& to, float t) {
  // Clamping lets callers pass raw positions: (y - 400) / 200 at y = 300 is -0.5 and yields `from`
  // unchanged.
  t = std::clamp(t, 0.0f, 1.0f);
  return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
          from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

Sdf Circle(float cx, float cy, float radius) {
  return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Sdf Ellipse(float cx, float cy, float rx, float ry) {
  // Scaled circle distance: exact on the axes, close enough elsewhere for
  // an anti-aliased edge.
  const float scale = std::min(rx, ry);
  // The value is zero on the ellipse itself and negative inside, so the anti-aliased edge lands on
  // the true outline. With rx 6 and ry 9, the points (cx ± 6, cy) and (cx, cy ± 9) give exactly 0.
  return [=](float x, float y) {
    return (std::hypot((x - cx) / rx, (y - cy) / ry) - 1.0f) * scale;
  };
}

Sdf RoundedRect(float left, float top, float width, float height, float radius) {
  const float cx = left + width / 2, cy = top + height / 2;
  // hx and hy are the half sizes of the inner rectangle whose corners get rounded off by `radius`.
  // A radius of 0 gives a plain sharp rectangle.
  const float hx = width / 2 - radius, hy = height / 2 - radius;
  return [=](float x, float y) {
    // qx and qy are how far the point lies beyond the inner rectangle on each axis. For
    // RoundedRect(0, 0, 10, 10, 2), with centre 5 and hx 3, the point (12, 5) gives qx = 4 and qy
    // = -3. The result is 4 + 0 - 2 = 2, two pixels right of the edge at x = 10.
    const float qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    // Inside, `outside` is 0 and the larger of the two negative q values gives the depth to the
    // nearest side.
    return outside + std::min(std::max(qx, qy), 0.0f) - radius;
  };
}

Sdf ConvexPolygon(std::vector<std::pair<float, float>> corners) {
  // The corners move into the closure, so the returned shape owns its copy. With no corners, or
  // only coincident ones, no edge counts and every point reads as far inside.
  return [corners = std::move(corners)](float x, float y) {
    // The largest signed distance to the edges' lines: exact inside and
    // along the edges, which is all an anti-aliased fill needs.
    float distance = -1e9f;
    for (size_t i = 0; i < corners.size(); ++i) {
      const auto [x0, y0] = corners[i];
      // The modulo closes the polygon with the edge from the last corner back to the first.
      const auto [x1, y1] = corners[(i + 1) % corners.size()];
      const float ex = x1 - x0, ey = y1 - y0;
      const float length = std::hypot(ex, ey);
      // A zero-length edge from a repeated corner is skipped, so the division below never divides
      // by 0.
      if (length == 0) continue;
      // Clockwise on screen (y down): the inside lies where the cross product
      // of the edge and the point is positive; d is the distance outwards.
      const float d = ((x - x0) * ey - (y - y0) * ex) / length;
      // For the edge (5, 6) to (19, 6), ex = 14 and ey = 0, so d = 6 - y; the point (12, 10) gives
      // -4, which is inside.
      distance = std::max(distance, d);
    }
    return distance;
  };
}

Sdf Union(std::vector<Sdf> parts) {
  return [parts = std::move(parts)](float x, float y) {
    // Because it starts from a large value, an empty list yields a shape with no inside, so
    // nothing gets painted.
    float distance = 1e9f;
    for (const Sdf& part : parts) distance = std::min(distance, part(x, y));
    return distance;
  };
}

// Pixels are stored row by row at index y * width + x, as At reads them. Every pixel starts as
// `fill`, which is transparent black by default.
CCanvas::CCanvas(int32_t width, int32_t height, SColour fill)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height, fill) {}

// Straight-alpha over: the result alpha is a + d.a(1 - a), and each channel is the alpha-weighted
// sum divided by it, so the stored colour stays unpremultiplied. Over an empty pixel (d.a = 0),
// out equals a and the colour is kept exactly. White at a = 0.5 over opaque black gives alpha 1
// and r 0.5.
void CCanvas::Blend(int32_t x, int32_t y, const SColour& colour, float coverage) {
  const float a = colour.a * coverage;
  // Zero coverage, or a fully transparent colour, leaves the pixel untouched.
  if (a <= 0) return;
  SColour& d = At(x, y);
  const float out = a + d.a * (1 - a);
  if (out <= 0) return;
  d.r = (colour.r * a + d.r * d.a * (1 - a)) / out;
  d.g = (colour.g * a + d.g * d.a * (1 - a)) / out;
  d.b = (colour.b * a + d.b * d.a * (1 - a)) / out;
  d.a = out;
}

void CCanvas::Paint(const std::function<SColour(float x, float y)>& colour) {
  for (int32_t y = 0; y < m_height; ++y) {
    for (int32_t x = 0; x < m_width; ++x) {
      // Each pixel is sampled at its centre and laid on with full coverage, so only the returned
      // alpha decides how much of it shows.
      Blend(x, y, colour(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f), 1.0f);
    }
  }
}

void CCanvas::Fill(const Sdf& shape, const SColour& colour, float grow) {
  // The colour is captured by reference, which holds because the overload below calls the function
  // only while it runs.
  Fill(shape, [&](float, float) { return colour; }, grow);
}

void CCanvas::Fill(const Sdf& shape, const std::function<SColour(float x, float y)>& colour,
                   float grow) {
  for (int32_t y = 0; y < m_height; ++y) {
    for (int32_t x = 0; x < m_width; ++x) {
      const float px = static_cast<float>(x) + 0.5f, py = static_cast<float>(y) + 0.5f;
      // Subtracting `grow` moves the edge outward by that many pixels. A negative value shrinks
      // the shape, which is how a second fill leaves a rim of the first one showing.
      const float coverage = Coverage(shape(px, py) - grow);
      // The colour function runs only for pixels the shape touches.
      if (coverage > 0) Blend(x, y, colour(px, py), coverage);
    }
  }
}

void CCanvas::FillWithin(const Sdf& shape, const SColour& colour, int32_t left, int32_t top,
                         int32_t right, int32_t bottom) {
  // The rectangle is clamped to the canvas, which keeps At in range. Any part of the shape outside
  // the rectangle is not drawn, so callers size the rectangle to include the half-pixel edge ramp.
  for (int32_t y = std::max(top, 0); y < std::min(bottom, m_height); ++y) {
    for (int32_t x = std::max(left, 0); x < std::min(right, m_width); ++x) {
      const float coverage =
          Coverage(shape(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
      if (coverage > 0) Blend(x, y, colour, coverage);
    }
  }
}

void CCanvas::VerticalGradient(const SColour& top, const SColour& bottom) {
  // Sampled at pixel centres, t runs from 0.5/height to (height - 0.5)/height, so neither end
  // colour is reached exactly.
  Paint([&](float, float y) { return Mix(top, bottom, y / static_cast<float>(m_height)); });
}

void CCanvas::Glow(float cx, float cy, float radius, const SColour& colour) {
  Paint([&](float x, float y) {
    // t falls linearly from 1 at the centre to 0 at the radius, and the alpha is scaled by t
    // squared, so halfway out the light keeps a quarter of its opacity. Beyond the radius the
    // alpha is 0 and Blend skips the pixel.
    const float t = std::clamp(1.0f - std::hypot(x - cx, y - cy) / radius, 0.0f, 1.0f);
    SColour c = colour;
    c.a *= t * t;
    return c;
  });
}

void CCanvas::Text(const std::string& text, float x, float y, float scale, const SColour& colour) {
  std::vector<Sdf> squares;
  // `pen` is the left edge of the current letter.
  float pen = x;
  for (char c : text) {
    if (const SLetter* letter = FindLetter(c)) {
      for (int row = 0; row < 7; ++row) {
        for (int column = 0; column < 5; ++column) {
          if (letter->rows[row][column] != '#') continue;
          squares.push_back(RoundedRect(pen + static_cast<float>(column) * scale,
                                        y + static_cast<float>(row) * scale, scale, scale,
                                        scale * 0.2f));
        }
      }
    }
    // Every character, drawn or not, moves the pen 6 scaled pixels: five columns and a one-column
    // gap.
    pen += 6 * scale;
  }
  if (squares.empty()) return;
  // The box runs from one pixel left of and above the text to three pixels past its rounded-up
  // width and height. This leaves room for the half-pixel edge ramp around the squares.
  const auto left = static_cast<int32_t>(std::floor(x)) - 1;
  const auto top = static_cast<int32_t>(std::floor(y)) - 1;
  FillWithin(Union(std::move(squares)), colour, left, top,
             left + static_cast<int32_t>(std::ceil(TextWidth(text, scale))) + 3,
             top + static_cast<int32_t>(std::ceil(7 * scale)) + 3);
}

float CCanvas::TextWidth(const std::string& text, float scale) {
  // Counts bytes, so each byte of a multibyte character takes a letter's space. The last letter
  // has no trailing gap, hence the -1: "VELMORA" at scale 10 is (42 - 1) * 10 = 410 pixels.
  return text.empty() ? 0.0f : (static_cast<float>(text.size()) * 6 - 1) * scale;
}

std::vector<uint32_t> CCanvas::ToArgb() const {
  std::vector<uint32_t> out(m_pixels.size());
  // Clamped to 0..1 and rounded to the nearest value, so 0.5 becomes 128.
  auto byte = [](float v) {
    return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  for (size_t i = 0; i < m_pixels.size(); ++i) {
    const SColour& c = m_pixels[i];
    // Alpha goes in the top byte, then red, green and blue; the colours are not premultiplied.
    out[i] = (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
  }
  return out;
}

}  // namespace velmora::demo
