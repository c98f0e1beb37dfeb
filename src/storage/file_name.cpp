/*
 * Splits a path by scanning it from the left one character at a time, so that a separator byte
 * inside a two-byte character is never matched. The other getters all build on the last
 * separator's position and the last part after it.
 */
#include "storage/file_name.h"

#include <algorithm>

#include "storage/encoding.h"

namespace velmora {

CFileName::CFileName(std::string_view path) : CFileName(path, GetDefaultNameEncoding()) {}

CFileName::CFileName(std::string_view path, int32_t encoding)
    : m_path(path), m_encoding(encoding) {}

size_t CFileName::LastSeparator() const {
  size_t last = std::string::npos;
  for (size_t i = 0; i < m_path.size();) {
    const auto lead = static_cast<unsigned char>(m_path[i]);
    if (lead == static_cast<unsigned char>(kSeparator)) last = i;
    // std::max keeps the step at one byte or more even when CharacterLength answers below 1, so
    // the scan always advances.
    i += static_cast<size_t>(std::max(1, CharacterLength(m_encoding, lead)));
  }
  return last;
}

std::string_view CFileName::LastPart() const {
  const size_t separator = LastSeparator();
  std::string_view path(m_path);
  return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string CFileName::GetDirectory() const {
  const size_t separator = LastSeparator();
  return separator == std::string::npos ? std::string() : m_path.substr(0, separator);
}

std::string CFileName::GetDirectoryWithSeparator() const {
  std::string directory = GetDirectory();
  if (!directory.empty()) directory += kSeparator;
  return directory;
}

std::string CFileName::GetStem() const {
  const std::string_view part = LastPart();
  // The dot is searched only within the last part, so "a.b\c" has stem "c" and no extension, while
  // "x.tar.gz" has stem "x.tar" and extension "gz".
  const size_t dot = part.rfind('.');
  return std::string(dot == std::string_view::npos ? part : part.substr(0, dot));
}

std::string CFileName::GetExtension() const {
  const std::string_view part = LastPart();
  const size_t dot = part.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(part.substr(dot + 1));
}

std::string CFileName::GetPathWithoutExtension() const {
  // For "a\b.txt" this gives "a\" + "b" = "a\b"; a path with no separator gives just the stem.
  return GetDirectoryWithSeparator() + GetStem();
}

}  // namespace velmora
