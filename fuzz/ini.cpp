// Feeds arbitrary bytes to the ini reader (system.ini, tag.ini) in both
// name encodings and reads a few keys back.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "storage/encoding.h"
#include "storage/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int32_t encoding : {velmora::kEncodingShiftJis, velmora::kEncodingUtf8}) {
    velmora::CIni ini(encoding);
    ini.Parse(text);
    ini.GetString("WINDOWS", "BOOT");
    ini.GetInt("WINDOWS", "WIDTH", 800);
    ini.GetBool("WINDOWS", "NO_SAVE", false);
  }
  return 0;
}
