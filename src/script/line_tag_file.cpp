/*
 * Loads the line-tag table by reading "tag.ini" whole into a string and parsing it as an ini file
 * in the given encoding; any open or read failure yields null.
 */
#include "script/line_tag_file.h"

#include <string>

#include "storage/ini.h"
#include "storage/pack_file.h"

namespace velmora {

std::shared_ptr<const CIni> ReadLineTagFile(int32_t encoding) {
  CPackFile file;
  if (file.Open("tag.ini")) return nullptr;
  const int32_t size = file.GetSize();
  if (size < 0) return nullptr;
  std::string text(static_cast<size_t>(size), '\0');
  if (size > 0 && file.Read(text.data(), size) != size) return nullptr;
  auto ini = std::make_shared<CIni>(encoding);
  ini->Parse(text);
  return ini;
}

}  // namespace velmora
