#pragma once
// CFileName: a path split into directory, stem and extension, searching from
// the right. The separator is always the backslash; a two-byte character
// whose trail byte is 0x5C (Shift_JIS) is not taken for one. No case folding
// and no conversion of slashes takes place.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CFileName {
 public:
  static constexpr char kSeparator = '\\';

  explicit CFileName(std::string_view path);
  CFileName(std::string_view path, int32_t encoding);

  const std::string& GetPath() const { return m_path; }
  int32_t GetEncoding() const { return m_encoding; }

  // Everything before the last separator; empty when there is none.
  std::string GetDirectory() const;
  // The directory and one separator; empty when the directory is empty.
  std::string GetDirectoryWithSeparator() const;
  // The last part up to (not including) its last "."; the whole part when
  // it has no ".".
  std::string GetStem() const;
  // The text after the last "." of the last part; empty when there is none.
  std::string GetExtension() const;
  std::string GetPathWithoutExtension() const;

 private:
  // Position of the last separator, or npos.
  size_t LastSeparator() const;
  std::string_view LastPart() const;

  std::string m_path;
  int32_t m_encoding;
};

}  // namespace velmora
