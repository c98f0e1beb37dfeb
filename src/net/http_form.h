#pragma once
// CHttpForm: the fields of a form a script posts, written either as an
// urlencoded body (text fields only; names and values go as written) or as a
// multipart/form-data body. The multipart boundary is a decimal number, the
// time in seconds by default; when the content holds that number with its
// dashes, the next number is taken, so a file that happens to contain the
// boundary can never cut the form short.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

class CHttpForm {
 public:
  // `name` is the part header's name attribute.
  void AddText(std::string_view name, std::string_view value);
  // `filename` is the filename attribute; `extra_header` follows it on the
  // part header's next line when not empty.
  void AddFile(std::string_view name, std::string_view filename, std::string_view bytes,
               std::string_view extra_header = {});

  bool HasFiles() const { return m_has_files; }
  // "name=value" pairs joined with "&" (text fields only).
  const std::string& UrlEncoded() const { return m_urlencoded; }
  // The first boundary from `seed` upwards that occurs nowhere in the parts.
  std::string ChooseBoundary(int64_t seed) const;
  std::string Multipart(const std::string& boundary) const;

 private:
  struct CPart {
    std::string header;
    std::string content;
  };
  std::vector<CPart> m_parts;
  std::string m_urlencoded;
  bool m_has_files = false;
};

// The bytes of an open file to post, read whole and the file closed; false
// when it cannot be read or is too large to hold in memory (kLargestFormFile).
inline constexpr int32_t kLargestFormFile = 256 << 20;
class CFile;
bool ReadFormFile(CFile& file, std::string& bytes);

}  // namespace velmora
