/*
 * Maps easing names to curve numbers and back, and evaluates a curve with Ease(curve, t, b, c, d,
 * param1, param2): the value at elapsed time t of a move that starts at b and changes by c over
 * duration d. Most curves are closed formulas in the switch. The cubic to quintic curves go
 * through PowerCurve, the bounce curves through BounceOut, and the elastic curves take their
 * amplitude and phase from ElasticShape. param1 and param2 tune only the back and elastic curves,
 * and zero selects their defaults. All functions are pure, with no state shared between calls.
 */
#include "animation/easing.h"

#include <array>
#include <cmath>
#include <numbers>

namespace velmora {
namespace {

constexpr std::array<std::string_view, kEasingCount> kNames = {"ease",
                                                               "easein_quad",
                                                               "easeout_quad",
                                                               "easeinout_quad",
                                                               "easein_cubic",
                                                               "easeout_cubic",
                                                               "easeinout_cubic",
                                                               "easein_quart",
                                                               "easeout_quart",
                                                               "easeinout_quart",
                                                               "easein_quint",
                                                               "easeout_quint",
                                                               "easeinout_quint",
                                                               "easein_expo",
                                                               "easeout_expo",
                                                               "easeinout_expo",
                                                               "easein_circ",
                                                               "easeout_circ",
                                                               "easeinout_circ",
                                                               "easein_sine",
                                                               "easeout_sine",
                                                               "easeinout_sine",
                                                               "easein_back",
                                                               "easeout_back",
                                                               "easeinout_back",
                                                               "easein_elastic",
                                                               "easeout_elastic",
                                                               "easeinout_elastic",
                                                               "easein_bounce",
                                                               "easeout_bounce",
                                                               "easeinout_bounce"};

// Several constants of the curves are single-precision numbers used in
// double arithmetic; the curves depend on these exact values.
constexpr double Single(double value) { return static_cast<double>(static_cast<float>(value)); }

constexpr double kHalfPi = Single(std::numbers::pi / 2.0);
constexpr double kPi = Single(std::numbers::pi);
constexpr double kTwoPi = Single(std::numbers::pi * 2.0);
constexpr double kBackOvershoot = Single(1.70158);
constexpr double kBackInOutFactor = Single(1.525);
constexpr double kElasticPeriod = Single(0.3);
constexpr double kElasticInOutPeriod = Single(0.45);
constexpr double kBounce1 = Single(1.0 / 2.75);
constexpr double kBounce2 = Single(2.0 / 2.75);
constexpr double kBounce3 = Single(1.5 / 2.75);
constexpr double kBounce4 = Single(2.5 / 2.75);
constexpr double kBounce5 = Single(2.25 / 2.75);
constexpr double kBounce6 = Single(2.625 / 2.75);

// Four parabola arcs with 7.5625 as the shared factor, each lower arc ending where the next
// begins. For u = 0.5 the second arc applies: u becomes 0.5 − 0.5455 = −0.0455, 7.5625·u² =
// 0.015625, and the result is 0.765625·c + b. At u = 1 the last arc gives 0.015625 + 0.984375 = 1,
// so the curve ends exactly at b + c.
double BounceOut(double t, double b, double c, double d) {
  double u = t / d;
  if (u < kBounce1) return c * (7.5625 * u * u) + b;
  if (u < kBounce2) {
    u -= kBounce3;
    return c * (7.5625 * u * u + 0.75) + b;
  }
  if (u < kBounce4) {
    u -= kBounce5;
    return c * (7.5625 * u * u + 0.9375) + b;
  }
  u -= kBounce6;
  return c * (7.5625 * u * u + 0.984375) + b;
}

// Mirrors the out-bounce in time and value: at t = 0 it gives c − BounceOut(d) + b = b, and at t =
// d it gives c − 0 + b.
double BounceIn(double t, double b, double c, double d) {
  return c - BounceOut(d - t, 0.0, c, d) + b;
}

// The amplitude a and phase s of the elastic curves for period p.
void ElasticShape(double c, double param1, double p, double& a, double& s) {
  // param1 is used as the amplitude only when it is nonzero and at least |c| truncated to an
  // integer. Otherwise the amplitude is c and the phase is a quarter period; for example, c = 100
  // and param1 = 0 give a = 100 and s = p/4.
  a = param1;
  if (a == 0.0 || a < std::fabs(std::trunc(c))) {
    a = c;
    s = p / 4.0;
  } else {
    s = p / kTwoPi * std::asin(c / a);
  }
}

// Multiplies u by itself n − 1 times, so n must be at least 1; n = 1 returns u unchanged.
double Power(double u, int n) {
  double value = u;
  for (int i = 1; i < n; ++i) value *= u;
  return value;
}

// Curves 4-12: in, out and in-out of the cubic, quartic and quintic powers.
double PowerCurve(int32_t curve, double t, double b, double c, double d) {
  // Needs the nine curve numbers to be consecutive from kEaseInCubic in the order in, out, in-out.
  // With kEaseOutQuart at offset 4, n = 3 + 4/3 = 4 and the mode is 4 % 3 = 1, which is out.
  const int n = 3 + (curve - kEaseInCubic) / 3;
  switch ((curve - kEaseInCubic) % 3) {
    case 0:
      return c * Power(t / d, n) + b;
    case 1: {
      const double u = t / d - 1.0;
      // An even power of the negative u is never negative, so the quartic flips the sign, whereas
      // the odd powers add 1 directly.
      if (n == 4) return -c * (Power(u, 4) - 1.0) + b;
      return c * (Power(u, n) + 1.0) + b;
    }
    default: {
      double u = t / (d / 2.0);
      if (u < 1.0) return c / 2.0 * Power(u, n) + b;
      u -= 2.0;
      if (n == 4) return -c / 2.0 * (Power(u, 4) - 2.0) + b;
      return c / 2.0 * (Power(u, n) + 2.0) + b;
    }
  }
}

}  // namespace

// A linear search in name order, so the result is the index into kNames. An unknown name,
// including an empty one, falls back to kEaseLinear.
int32_t EasingFromName(std::string_view name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<int32_t>(i);
  }
  return kEaseLinear;
}

// Tells a real name apart from the fallback of EasingFromName, which cannot signal an unknown
// name.
bool IsEasingName(std::string_view name) {
  for (std::string_view known : kNames) {
    if (known == name) return true;
  }
  return false;
}

std::string_view EasingName(int32_t curve) {
  // Any number outside the table, including negative ones, is named as the first entry.
  if (curve < 0 || curve >= kEasingCount) return kNames[0];
  return kNames[static_cast<size_t>(curve)];
}

// Every curve divides by d, so d must be nonzero to give a finite value.
double Ease(int32_t curve, double t, double b, double c, double d, double param1, double param2) {
  switch (curve) {
    case kEaseInQuad: {
      const double u = t / d;
      return c * u * u + b;
    }
    case kEaseOutQuad: {
      const double u = t / d;
      return -c * u * (u - 2.0) + b;
    }
    case kEaseInOutQuad: {
      // u runs from 0 to 2 over the duration, and the second half is shifted back by 1. For t =
      // 3d/4, u is 1.5, then 0.5, and the result is −c/2·(0.5·(−1.5) − 1) + b = 0.875·c + b.
      double u = t / (d / 2.0);
      if (u < 1.0) return c / 2.0 * u * u + b;
      u -= 1.0;
      return -c / 2.0 * (u * (u - 2.0) - 1.0) + b;
    }
    case kEaseInCubic:
    case kEaseOutCubic:
    case kEaseInOutCubic:
    case kEaseInQuart:
    case kEaseOutQuart:
    case kEaseInOutQuart:
    case kEaseInQuint:
    case kEaseOutQuint:
    case kEaseInOutQuint:
      return PowerCurve(curve, t, b, c, d);
    case kEaseInExpo:
      // 2^(10·(0 − 1)) is about 0.000977 rather than 0, so without this guard the curve would not
      // start exactly at b.
      if (t == 0.0) return b;
      return c * std::pow(2.0, 10.0 * (t / d - 1.0)) + b;
    case kEaseOutExpo:
      // For the same reason, 1 − 2^−10 falls short of 1, so the end point is returned directly.
      if (t == d) return b + c;
      return c * (1.0 - std::pow(2.0, -10.0 * t / d)) + b;
    case kEaseInOutExpo: {
      if (t == 0.0) return b;
      if (t == d) return b + c;
      const double u = t / (d / 2.0);
      if (u < 1.0) return c / 2.0 * std::pow(2.0, 10.0 * (u - 1.0)) + b;
      return c / 2.0 * (2.0 - std::pow(2.0, -10.0 * (u - 1.0))) + b;
    }
    case kEaseInCirc: {
      const double u = t / d;
      return -c * (std::sqrt(1.0 - u * u) - 1.0) + b;
    }
    case kEaseOutCirc: {
      const double u = t / d - 1.0;
      return c * std::sqrt(1.0 - u * u) + b;
    }
    case kEaseInOutCirc: {
      double u = t / (d / 2.0);
      if (u < 1.0) return -c / 2.0 * (std::sqrt(1.0 - u * u) - 1.0) + b;
      u -= 2.0;
      return c / 2.0 * (std::sqrt(1.0 - u * u) + 1.0) + b;
    }
    case kEaseInSine:
      return -c * std::cos(t / d * kHalfPi) + c + b;
    case kEaseOutSine:
      return c * std::sin(t / d * kHalfPi) + b;
    case kEaseInOutSine:
      return -c / 2.0 * (std::cos(kPi * t / d) - 1.0) + b;
    case kEaseInBack: {
      // A zero param1 selects the default overshoot. Any other value, including a negative one, is
      // used as given.
      const double s = param1 == 0.0 ? kBackOvershoot : param1;
      const double u = t / d;
      return c * u * u * ((s + 1.0) * u - s) + b;
    }
    case kEaseOutBack: {
      const double s = param1 == 0.0 ? kBackOvershoot : param1;
      const double u = t / d - 1.0;
      return c * (u * u * ((s + 1.0) * u + s) + 1.0) + b;
    }
    case kEaseInOutBack: {
      double s = param1 == 0.0 ? kBackOvershoot : param1;
      // The in-out form scales the overshoot, so the same param1 gives a softer swing than the in
      // or out forms.
      s *= kBackInOutFactor;
      double u = t / (d / 2.0);
      if (u < 1.0) return c / 2.0 * (u * u * ((s + 1.0) * u - s)) + b;
      u -= 2.0;
      return c / 2.0 * (u * u * ((s + 1.0) * u + s) + 2.0) + b;
    }
    case kEaseInElastic: {
      if (t == 0.0) return b;
      double u = t / d;
      if (u == 1.0) return b + c;
      // A zero param2 selects a period of 0.3 of the duration, so the number of wiggles stays the
      // same for any d.
      const double p = param2 == 0.0 ? d * kElasticPeriod : param2;
      double a = 0.0;
      double s = 0.0;
      ElasticShape(c, param1, p, a, s);
      u -= 1.0;
      return -(a * std::pow(2.0, 10.0 * u) * std::sin((u * d - s) * kTwoPi / p)) + b;
    }
    case kEaseOutElastic: {
      if (t == 0.0) return b;
      const double u = t / d;
      if (u == 1.0) return b + c;
      const double p = param2 == 0.0 ? d * kElasticPeriod : param2;
      double a = 0.0;
      double s = 0.0;
      ElasticShape(c, param1, p, a, s);
      return a * std::pow(2.0, -10.0 * u) * std::sin((u * d - s) * kTwoPi / p) + c + b;
    }
    case kEaseInOutElastic: {
      if (t == 0.0) return b;
      double u = t / (d / 2.0);
      // u reaches 2 at t = d, and this check returns the exact end before the elastic formula.
      if (u == 2.0) return b + c;
      const double p = param2 == 0.0 ? d * kElasticInOutPeriod : param2;
      double a = 0.0;
      double s = 0.0;
      ElasticShape(c, param1, p, a, s);
      u -= 1.0;
      if (u < 0.0) {
        return -0.5 * a * std::pow(2.0, 10.0 * u) * std::sin((u * d - s) * kTwoPi / p) + b;
      }
      return a * std::pow(2.0, -10.0 * u) * std::sin((u * d - s) * kTwoPi / p) * 0.5 + c + b;
    }
    case kEaseInBounce:
      return BounceIn(t, b, c, d);
    case kEaseOutBounce:
      return BounceOut(t, b, c, d);
    case kEaseInOutBounce:
      // Each half runs its bounce at double speed and half height. The second half is lifted by
      // c/2, so the two halves meet at b + c/2 when t = d/2.
      if (t < d / 2.0) return BounceIn(t * 2.0, 0.0, c, d) * 0.5 + b;
      return BounceOut(t * 2.0 - d, 0.0, c, d) * 0.5 + c * 0.5 + b;
    default:
      // Linear interpolation serves kEaseLinear and any curve number not listed above.
      return c * t / d + b;
  }
}

}  // namespace velmora
