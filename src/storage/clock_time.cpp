/*
 * Wraps the C time functions: reentrant localtime_r converts to local time and mktime converts
 * back, each failure reported as nullopt.
 */
#include "storage/clock_time.h"

namespace velmora {

int64_t GetCurrentUnixTime() { return static_cast<int64_t>(std::time(nullptr)); }

std::optional<std::tm> ToLocalTime(int64_t unixtime) {
  const auto seconds = static_cast<std::time_t>(unixtime);
  std::tm local{};
  if (localtime_r(&seconds, &local) == nullptr) return std::nullopt;
  return local;
}

std::optional<int64_t> FromLocalTime(const std::tm& local) {
  std::tm copy = local;
  // -1 lets mktime decide whether daylight time applies instead of trusting the caller's field.
  copy.tm_isdst = -1;
  const std::time_t seconds = std::mktime(&copy);
  if (seconds == static_cast<std::time_t>(-1)) return std::nullopt;
  return static_cast<int64_t>(seconds);
}

}  // namespace velmora
