#pragma once
// CMatrix2D: a 2-D affine transform
//   | a  b  tx |
//   | c  d  ty |
// mapping (x, y) to (a*x + b*y + tx, c*x + d*y + ty). A plain value: copying
// it or composing onto it never allocates.

#include <cmath>

#include "layers/geometry.h"

namespace velmora {

// The single-precision epsilon: matrix entries below it are stored as exact
// zeros, and parent matrices closer than it count as unchanged.
inline constexpr float kMatrixEpsilon = 1.1920929e-7f;

struct CMatrix2D {
  float a = 1;
  float b = 0;
  float tx = 0;
  float c = 0;
  float d = 1;
  float ty = 0;

  constexpr CMatrix2D() = default;
  constexpr CMatrix2D(float pa, float pb, float ptx, float pc, float pd, float pty)
      : a(pa), b(pb), tx(ptx), c(pc), d(pd), ty(pty) {}

  // The inverse (snapped to zero like every composed entry); a matrix whose
  // determinant is exactly 0 comes back unchanged.
  static CMatrix2D Inverse(const CMatrix2D& m);

  // Post-multiplications (this = this * T), each followed by Snap().
  void Translate(float x, float y);
  // Clockwise degrees on screen (y grows downward).
  void Rotate(float degrees);
  void Scale(float sx, float sy);
  // Replaces every entry whose absolute value is below kMatrixEpsilon by 0.
  void Snap();

  TPointF Apply(float x, float y) const { return {a * x + b * y + tx, c * x + d * y + ty}; }
  TPointF Apply(TPointF p) const { return Apply(p.x, p.y); }

  bool IsIdentityLinear() const { return a == 1 && b == 0 && c == 0 && d == 1; }
  // Any entry differs by kMatrixEpsilon or more.
  bool DiffersFrom(const CMatrix2D& other) const;
  // Any of a, b, c, d differs by kMatrixEpsilon or more.
  bool LinearDiffersFrom(const CMatrix2D& other) const;

  constexpr bool operator==(const CMatrix2D&) const = default;
};

}  // namespace velmora
