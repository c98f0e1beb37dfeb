#pragma once
// The system calendar clock: the current time and its local broken-down
// form. Portable code asks the engine for these; the engine answers through
// these two functions, the only place outside the platform layer that reads
// the clock.

#include <cstdint>
#include <ctime>
#include <optional>

namespace velmora {

// Seconds since 1970-01-01 UTC.
int64_t GetCurrentUnixTime();
// `unixtime` in the local time zone (tm_year from 1900, tm_mon from 0);
// nullopt when the C library cannot represent it.
std::optional<std::tm> ToLocalTime(int64_t unixtime);
// The instant a local broken-down time names (tm_isdst is worked out);
// nullopt when the C library cannot represent it.
std::optional<int64_t> FromLocalTime(const std::tm& local);

}  // namespace velmora
