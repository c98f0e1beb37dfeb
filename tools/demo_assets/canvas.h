#pragma once
// CCanvas: a picture being painted, one straight-alpha RGBA colour of floats
// per pixel. Shapes are given as signed distance functions (negative inside,
// in pixels), so their edges come out anti-aliased from the distance alone,
// without supersampling, and the same shape can be painted twice with an
// offset distance to give it a rim.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace velmora::demo {

struct SColour {
  float r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with the given opacity.
SColour Rgb(uint32_t rgb, float alpha = 1.0f);
SColour Mix(const SColour& from, const SColour& to, float t);

// Distance of (x, y) to a shape: negative inside.
using Sdf = std::function<float(float x, float y)>;

Sdf Circle(float cx, float cy, float radius);
Sdf Ellipse(float cx, float cy, float rx, float ry);
Sdf RoundedRect(float left, float top, float width, float height, float radius);
// A convex polygon whose corners are given clockwise on screen.
Sdf ConvexPolygon(std::vector<std::pair<float, float>> corners);
Sdf Union(std::vector<Sdf> parts);

class CCanvas {
 public:
  CCanvas(int32_t width, int32_t height, SColour fill = {0, 0, 0, 0});

  int32_t Width() const { return m_width; }
  int32_t Height() const { return m_height; }
  SColour& At(int32_t x, int32_t y) { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
  const SColour& At(int32_t x, int32_t y) const {
    return m_pixels[static_cast<size_t>(y) * m_width + x];
  }

  // Every pixel: colour(x, y) painted over what is there.
  void Paint(const std::function<SColour(float x, float y)>& colour);
  // The shape filled with one colour, or with a colour per pixel; `grow`
  // pixels added around its edge.
  void Fill(const Sdf& shape, const SColour& colour, float grow = 0.0f);
  void Fill(const Sdf& shape, const std::function<SColour(float x, float y)>& colour,
            float grow = 0.0f);
  // Only inside the rectangle [left, right) x [top, bottom): for small shapes
  // on large pictures.
  void FillWithin(const Sdf& shape, const SColour& colour, int32_t left, int32_t top,
                  int32_t right, int32_t bottom);
  // Vertical gradient over the whole canvas from `top` to `bottom`.
  void VerticalGradient(const SColour& top, const SColour& bottom);
  // A soft round light: `colour` at the centre fading out at `radius`.
  void Glow(float cx, float cy, float radius, const SColour& colour);
  // Text in the built-in block letters, each letter pixel a square of
  // `scale` pixels; (x, y) is the top-left corner.
  void Text(const std::string& text, float x, float y, float scale, const SColour& colour);
  static float TextWidth(const std::string& text, float scale);

  // 8-bit pixels, 0xAARRGGBB words (straight alpha).
  std::vector<uint32_t> ToArgb() const;

 private:
  void Blend(int32_t x, int32_t y, const SColour& colour, float coverage);

  int32_t m_width;
  int32_t m_height;
  std::vector<SColour> m_pixels;
};

}  // namespace velmora::demo
