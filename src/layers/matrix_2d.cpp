/*
 * Implements CMatrix2D's inverse, its post-multiplying translate, rotate and scale, and its
 * approximate comparisons. Every operation that produces new entries ends in Snap, which rounds
 * tiny entries to exact zero so that comparisons with IsIdentityLinear and operator== see clean
 * values.
 */
#include "layers/matrix_2d.h"

namespace velmora {

namespace {

float SnapEntry(float v) { return std::fabs(v) < kMatrixEpsilon ? 0.0f : v; }

// Written as a negated comparison, so a NaN difference counts as near.
bool Near(float x, float y) { return !(std::fabs(x - y) >= kMatrixEpsilon); }

}  // namespace

CMatrix2D CMatrix2D::Inverse(const CMatrix2D& m) {
  const float det = m.a * m.d - m.b * m.c;
  // Dividing by a zero determinant would give infinities, so the input is returned.
  if (det == 0) return m;
  CMatrix2D r(m.d / det, -m.b / det, (m.b * m.ty - m.d * m.tx) / det, -m.c / det, m.a / det,
              (m.c * m.tx - m.a * m.ty) / det);
  r.Snap();
  return r;
}

void CMatrix2D::Snap() {
  a = SnapEntry(a);
  b = SnapEntry(b);
  tx = SnapEntry(tx);
  c = SnapEntry(c);
  d = SnapEntry(d);
  ty = SnapEntry(ty);
}

void CMatrix2D::Translate(float x, float y) {
  // Post-multiplication moves the offset through the current linear part, e.g. a = 2, Translate(3,
  // 0) adds 6 to tx.
  tx += a * x + b * y;
  ty += c * x + d * y;
  Snap();
}

void CMatrix2D::Rotate(float degrees) {
  // Degrees become radians; sine and cosine are computed in double and narrowed back.
  const float theta = degrees / 180.0f * 3.1415927f;
  const float s = static_cast<float>(std::sin(static_cast<double>(theta)));
  const float k = static_cast<float>(std::cos(static_cast<double>(theta)));
  const float na = a * k + b * s;
  const float nb = b * k - a * s;
  const float nc = c * k + d * s;
  const float nd = d * k - c * s;
  a = na;
  b = nb;
  c = nc;
  d = nd;
  Snap();
}

void CMatrix2D::Scale(float sx, float sy) {
  // Scaling x multiplies the first column (a, c), scaling y the second (b, d).
  a *= sx;
  c *= sx;
  b *= sy;
  d *= sy;
  Snap();
}

bool CMatrix2D::DiffersFrom(const CMatrix2D& o) const {
  return LinearDiffersFrom(o) || !Near(tx, o.tx) || !Near(ty, o.ty);
}

bool CMatrix2D::LinearDiffersFrom(const CMatrix2D& o) const {
  return !Near(a, o.a) || !Near(b, o.b) || !Near(c, o.c) || !Near(d, o.d);
}

}  // namespace velmora
