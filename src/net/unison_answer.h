#pragma once
// What the save server answers to the unison requests: comma-separated
// fields, "OK" with a value or "NG" with a message for the player. Pure
// functions over the body bytes.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

enum class EUnisonAnswer {
  kOk,       // "OK" (with the server's time for an information request)
  kRefused,  // "NG" and a message
  kInvalid,  // anything else
};

struct CUnisonAnswer {
  EUnisonAnswer kind = EUnisonAnswer::kInvalid;
  // The server copy's time (information answers; 0 when it has none).
  int64_t server_time = 0;
  // The message of an "NG" answer: its second field only.
  std::string message;
};

// An information answer: "OK,<seconds since 1970>" or "NG,<message>". The
// time is read from the leading digits of its field (none reads as 0).
CUnisonAnswer ParseUnisonInfo(std::string_view body);
// An upload answer: "OK" (further fields ignored) or "NG,<message>".
CUnisonAnswer ParseUnisonUpload(std::string_view body);

}  // namespace velmora
