// Feeds arbitrary request targets to the debug web server's splitting and
// checks that what it calls safe never steps out of the document root.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/debug_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  velmora::CRequestTarget target;
  if (velmora::SplitRequestTarget(text, target)) return 0;
  if (target.path.empty() || target.path.front() != '/') std::abort();
  if (target.segments.empty()) std::abort();
  if (target.safe_path) {
    for (const std::string& segment : target.segments) {
      if (segment == ".." || segment == "." ||
          segment.find_first_of(std::string_view("/\\\0", 3)) != std::string::npos) {
        std::abort();
      }
    }
    if (target.path.find('\\') != std::string::npos ||
        target.path.find('\0') != std::string::npos) {
      std::abort();
    }
  }
  return 0;
}
