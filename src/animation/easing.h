#pragma once
// The easing curves of tweens: 31 curves numbered 0-30, each mapping the
// elapsed time t of a run of duration d to a value between the start b and
// the end b + c. Curve numbers are what scripts name with `ease`; an unknown
// or empty name is the linear curve.

#include <cstdint>
#include <string_view>

namespace velmora {

inline constexpr int32_t kEaseLinear = 0;
inline constexpr int32_t kEaseInQuad = 1;
inline constexpr int32_t kEaseOutQuad = 2;
inline constexpr int32_t kEaseInOutQuad = 3;
inline constexpr int32_t kEaseInCubic = 4;
inline constexpr int32_t kEaseOutCubic = 5;
inline constexpr int32_t kEaseInOutCubic = 6;
inline constexpr int32_t kEaseInQuart = 7;
inline constexpr int32_t kEaseOutQuart = 8;
inline constexpr int32_t kEaseInOutQuart = 9;
inline constexpr int32_t kEaseInQuint = 10;
inline constexpr int32_t kEaseOutQuint = 11;
inline constexpr int32_t kEaseInOutQuint = 12;
inline constexpr int32_t kEaseInExpo = 13;
inline constexpr int32_t kEaseOutExpo = 14;
inline constexpr int32_t kEaseInOutExpo = 15;
inline constexpr int32_t kEaseInCirc = 16;
inline constexpr int32_t kEaseOutCirc = 17;
inline constexpr int32_t kEaseInOutCirc = 18;
inline constexpr int32_t kEaseInSine = 19;
inline constexpr int32_t kEaseOutSine = 20;
inline constexpr int32_t kEaseInOutSine = 21;
inline constexpr int32_t kEaseInBack = 22;
inline constexpr int32_t kEaseOutBack = 23;
inline constexpr int32_t kEaseInOutBack = 24;
inline constexpr int32_t kEaseInElastic = 25;
inline constexpr int32_t kEaseOutElastic = 26;
inline constexpr int32_t kEaseInOutElastic = 27;
inline constexpr int32_t kEaseInBounce = 28;
inline constexpr int32_t kEaseOutBounce = 29;
inline constexpr int32_t kEaseInOutBounce = 30;
inline constexpr int32_t kEasingCount = 31;

// The curve number of a script name ("ease", "easein_quad", ...); 0 for a
// name not in the table.
int32_t EasingFromName(std::string_view name);
// Whether `name` is one of the 31 names.
bool IsEasingName(std::string_view name);
// The script name of a curve; "ease" for a number outside 0-30.
std::string_view EasingName(int32_t curve);

// The value of `curve` at time t of a run of duration d from b to b + c.
// `param1` is the overshoot of the back curves or the amplitude of the
// elastic ones, `param2` the period of the elastic ones; 0 selects the
// default. A curve outside 0-30 is linear. d must be greater than 0 for
// 0 < t < d; t = 0 and t = d give the curve's start and end values.
double Ease(int32_t curve, double t, double b, double c, double d, double param1 = 0.0,
            double param2 = 0.0);

}  // namespace velmora
