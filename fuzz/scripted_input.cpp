// Feeds arbitrary bytes to the headless runner's input-file parser.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "app/scripted_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::CScriptedInput input;
  if (!input.Parse(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz")) {
    input.GetFrame(0);
    input.GetFrame(1);
  }
  return 0;
}
