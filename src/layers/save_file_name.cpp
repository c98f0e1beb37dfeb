#include "layers/save_file_name.h"

#include "storage/encoding.h"

namespace velmora {

std::string SaveFileName(const std::string& name, int32_t encoding) {
  std::string utf8 = name;
  if (encoding == kEncodingShiftJis) {
    utf8 = ShiftJisToUtf8(name);
  } else if (encoding == kEncodingEucJp) {
    utf8 = ConvertEncoding(name, "EUC-JP", "UTF-8");
  }
  for (char& ch : utf8) {
    if (ch == '\\') ch = '/';
  }
  if (utf8.empty() || utf8.front() == '/' || utf8.find(':') != std::string::npos) return {};
  size_t start = 0;
  while (start <= utf8.size()) {
    size_t slash = utf8.find('/', start);
    if (slash == std::string::npos) slash = utf8.size();
    const std::string_view part(utf8.data() + start, slash - start);
    if (part == ".." || (slash == utf8.size() && part.empty())) return {};
    start = slash + 1;
  }
  // ".png" is added when the last component has no extension.
  const size_t last = utf8.rfind('/');
  const std::string_view base(utf8.data() + (last == std::string::npos ? 0 : last + 1));
  if (base.find('.') == std::string_view::npos) utf8 += ".png";
  return utf8;
}

}  // namespace velmora
