// Feeds arbitrary bytes to every text conversion and to the detector.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/encoding.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The results are discarded, so only crashes or sanitizer reports from the conversions count.
  velmora::ShiftJisToUtf8(text);
  velmora::Utf8ToShiftJis(text);
  // Each round trip feeds one conversion's output to its inverse, so whatever odd input produces
  // is exercised too.
  velmora::Utf16ToUtf8(velmora::Utf8ToUtf16(text));
  velmora::Utf16ToShiftJis(velmora::ShiftJisToUtf16(text));
  velmora::DetectEncoding(text);
  for (const char* to : {"sjis", "euc", "jis", "utf8"}) velmora::ConvertEncoding(text, "", to);
  return 0;
}
