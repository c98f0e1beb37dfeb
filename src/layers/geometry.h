#pragma once
// TPoint and TRect: the plain geometry values of the display tree, for
// int and float coordinates. Rectangle edges are inclusive: `right` is the
// last column (left + width - 1), `bottom` the last row.

namespace velmora {

template <typename T>
struct TPoint {
  T x = 0;
  T y = 0;

  constexpr TPoint() = default;
  constexpr TPoint(T px, T py) : x(px), y(py) {}

  constexpr T X() const { return x; }
  constexpr T Y() const { return y; }
  constexpr void SetX(T v) { x = v; }
  constexpr void SetY(T v) { y = v; }

  constexpr bool operator==(const TPoint&) const = default;
};

template <typename T>
struct TRect {
  T left = 0;
  T top = 0;
  T width = 0;
  T height = 0;
  T right = 0;   // left + width - 1
  T bottom = 0;  // top + height - 1

  constexpr TRect() = default;
  constexpr TRect(T l, T t, T w, T h)
      : left(l), top(t), width(w), height(h), right(l + w - 1), bottom(t + h - 1) {}
  // The rectangle from corner (x1, y1) to corner (x2, y2), both inside.
  static constexpr TRect FromCorners(T x1, T y1, T x2, T y2) {
    return TRect(x1, y1, x2 - x1 + 1, y2 - y1 + 1);
  }

  constexpr T Left() const { return left; }
  constexpr T Top() const { return top; }
  constexpr T Width() const { return width; }
  constexpr T Height() const { return height; }
  constexpr T Right() const { return right; }
  constexpr T Bottom() const { return bottom; }
  constexpr T Area() const { return width * height; }
  // All of left, top, width and height 0: "not set" (a clip of none).
  constexpr bool IsUnset() const { return left == 0 && top == 0 && width == 0 && height == 0; }

  constexpr void SetLeft(T v, bool keep_size) {
    left = v;
    if (keep_size) {
      right = left + width - 1;
    } else {
      width = right - v + 1;
    }
  }
  constexpr void SetLeft(T v) { SetLeft(v, false); }
  constexpr void SetTop(T v, bool keep_size) {
    top = v;
    if (keep_size) {
      bottom = top + height - 1;
    } else {
      height = bottom - v + 1;
    }
  }
  constexpr void SetTop(T v) { SetTop(v, false); }
  constexpr void SetRight(T v, bool keep_size) {
    right = v;
    if (keep_size) {
      left = v - width + 1;
    } else {
      width = v - left + 1;
    }
  }
  constexpr void SetRight(T v) { SetRight(v, false); }
  constexpr void SetBottom(T v, bool keep_size) {
    bottom = v;
    if (keep_size) {
      top = v - height + 1;
    } else {
      height = v - top + 1;
    }
  }
  constexpr void SetBottom(T v) { SetBottom(v, false); }
  constexpr void SetWidth(T v) {
    width = v;
    right = left + v - 1;
  }
  constexpr void SetHeight(T v) {
    height = v;
    bottom = top + v - 1;
  }

  constexpr bool operator==(const TRect&) const = default;
};

using TPointI = TPoint<int>;
using TPointF = TPoint<float>;
using TRectI = TRect<int>;
using TRectF = TRect<float>;

}  // namespace velmora
