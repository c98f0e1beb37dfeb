// Fuzzes the text parser: any bytes, in Shift_JIS or UTF-8, with or without a
// line-tag table. A parsed script must also survive the precompiled round trip.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "script/precompiled_script.h"
#include "script/velmora_parser.h"
#include "storage/encoding.h"
#include "storage/ini.h"

using namespace velmora;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
  const int32_t encoding = (mode & 1) ? kEncodingUtf8 : kEncodingShiftJis;
  std::shared_ptr<CIni> tags;
  if (mode & 2) {
    tags = std::make_shared<CIni>(encoding);
    tags->Parse("[say]\n0=name\n1=text\n[a]\n0=x\n");
  }
  CVelmoraParser parser(encoding, tags);
  parser.Load(text);
  if (!(mode & 4)) return 0;
  const std::string compiled = WritePrecompiledScript(parser.GetBlocks(), parser.GetLabels());
  CVelmoraParser reloaded(encoding);
  if (reloaded.Load(compiled)) std::abort();
  if (reloaded.GetBlocks().size() != parser.GetBlocks().size()) std::abort();
  for (size_t i = 0; i < parser.GetBlocks().size(); ++i) {
    if (!(*reloaded.GetBlocks()[i] == *parser.GetBlocks()[i])) std::abort();
  }
  if (reloaded.GetLabels() != parser.GetLabels()) std::abort();
  return 0;
}
