/*
 * Splits a save server's answer at commas and classifies it as OK, NG with a message, or invalid.
 * An information answer also has its second field read as a time.
 */
#include "net/unison_answer.h"

#include <limits>
#include <vector>

namespace velmora {
namespace {

// The fields between commas. A comma is never the trail byte of a
// Shift_JIS or UTF-8 character, so multi-byte text stays whole.
std::vector<std::string_view> Fields(std::string_view body) {
  // There is always at least one field. An empty body gives one empty field, and "OK,12," gives
  // "OK", "12" and an empty third field.
  std::vector<std::string_view> fields;
  size_t start = 0;
  for (;;) {
    const size_t comma = body.find(',', start);
    if (comma == std::string_view::npos) {
      fields.push_back(body.substr(start));
      return fields;
    }
    fields.push_back(body.substr(start, comma - start));
    start = comma + 1;
  }
}

// The leading decimal digits, saturating instead of overflowing.
int64_t LeadingNumber(std::string_view field) {
  int64_t value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') break;
    const int digit = c - '0';
    // The check comes before multiplying, so a value that would pass INT64_MAX returns INT64_MAX
    // instead. "42s" reads as 42 and "s42" as 0.
    if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) {
      return std::numeric_limits<int64_t>::max();
    }
    value = value * 10 + digit;
  }
  return value;
}

bool Refusal(const std::vector<std::string_view>& fields, CUnisonAnswer& answer) {
  // fields[0] always exists because Fields never returns an empty vector. A bare "NG" is not a
  // refusal and falls through as invalid.
  if (fields[0] != "NG" || fields.size() < 2) return false;
  answer.kind = EUnisonAnswer::kRefused;
  answer.message = std::string(fields[1]);
  return true;
}

}  // namespace

CUnisonAnswer ParseUnisonInfo(std::string_view body) {
  CUnisonAnswer answer;
  const std::vector<std::string_view> fields = Fields(body);
  if (Refusal(fields, answer)) return answer;
  if (fields[0] == "OK" && fields.size() >= 2) {
    answer.kind = EUnisonAnswer::kOk;
    answer.server_time = LeadingNumber(fields[1]);
  }
  return answer;
}

CUnisonAnswer ParseUnisonUpload(std::string_view body) {
  CUnisonAnswer answer;
  const std::vector<std::string_view> fields = Fields(body);
  if (Refusal(fields, answer)) return answer;
  if (fields[0] == "OK") answer.kind = EUnisonAnswer::kOk;
  return answer;
}

}  // namespace velmora
