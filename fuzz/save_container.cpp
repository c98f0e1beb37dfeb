// Feeds arbitrary bytes to the save-file container reader, then reads the
// body as a keyed serializer would.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storage/save_container.h"
#include "storage/serializer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  velmora::SaveFileContents contents;
  std::string error;
  if (velmora::DecodeSaveFile(data, size, contents, error)) return 0;
  velmora::CSerializer reader;
  if (!reader.Attach(contents.body)) {
    std::string text;
    reader.ReadString(1, text);
  }
  return 0;
}
