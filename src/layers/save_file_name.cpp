/*
 * Turns a name from a script into a UTF-8 path below the save folder. NameOnDisk converts the
 * encoding, SaveFolderPath changes separators to "/" and refuses names that would leave the folder
 * or end empty, and SaveFileName adds an extension.
 */
#include "layers/save_file_name.h"

#include "storage/encoding.h"

namespace velmora {

std::string NameOnDisk(const std::string& name, int32_t encoding) {
  if (encoding == kEncodingShiftJis) return ShiftJisToUtf8(name);
  if (encoding == kEncodingEucJp) return ConvertEncoding(name, "EUC-JP", "UTF-8");
  return name;
}

std::string SaveFolderPath(const std::string& name, int32_t encoding) {
  std::string utf8 = NameOnDisk(name, encoding);
  for (char& ch : utf8) {
    if (ch == '\\') ch = '/';
  }
  if (utf8.empty() || utf8.front() == '/' || utf8.find(':') != std::string::npos) return {};
  size_t start = 0;
  // Each "/"-separated part is checked, and `start <= size` makes a trailing slash give a final
  // empty part: "a/" is refused, while "a//b" passes because only an empty last part counts.
  while (start <= utf8.size()) {
    size_t slash = utf8.find('/', start);
    if (slash == std::string::npos) slash = utf8.size();
    const std::string_view part(utf8.data() + start, slash - start);
    if (part == ".." || (slash == utf8.size() && part.empty())) return {};
    start = slash + 1;
  }
  return utf8;
}

std::string SaveFileName(const std::string& name, int32_t encoding) {
  std::string utf8 = SaveFolderPath(name, encoding);
  if (utf8.empty()) return {};
  // ".png" is added when the last component has no extension.
  const size_t last = utf8.rfind('/');
  const std::string_view base(utf8.data() + (last == std::string::npos ? 0 : last + 1));
  if (base.find('.') == std::string_view::npos) utf8 += ".png";
  return utf8;
}

}  // namespace velmora
