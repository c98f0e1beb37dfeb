// Feeds arbitrary bodies to the parsing of the save server's answers and
// checks what it reads out of them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/unison_answer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view body(reinterpret_cast<const char*>(data), size);
  for (const velmora::CUnisonAnswer& answer :
       {velmora::ParseUnisonInfo(body), velmora::ParseUnisonUpload(body)}) {
    if (answer.server_time < 0) std::abort();
    if (answer.message.size() > size) std::abort();
    if (answer.kind == velmora::EUnisonAnswer::kRefused && body.substr(0, 3) != "NG,") std::abort();
    if (answer.kind == velmora::EUnisonAnswer::kOk && body.substr(0, 2) != "OK") std::abort();
    if (answer.message.find(',') != std::string::npos) std::abort();
  }
  return 0;
}
