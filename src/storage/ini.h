#pragma once
// CIni: a parsed ini file (system.ini, tag.ini). It reads from a byte buffer
// that the caller has loaded; it knows nothing of files or packs. Sections map
// to ordered key/value maps of byte strings; lookups are exact and
// case-sensitive. Two-byte characters are stepped over by the lead-byte rule
// of the encoding given at construction.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace velmora {

class CIni final {
 public:
  using Keys = std::map<std::string, std::string, std::less<>>;
  using Sections = std::map<std::string, Keys, std::less<>>;

  // `encoding` is a name-encoding code (kEncodingShiftJis, kEncodingUtf8, ...).
  explicit CIni(int32_t encoding);

  // Parses `text` and adds its sections to those already read. A section
  // header that repeats an earlier one adds to it; a repeated key replaces
  // the earlier value.
  void Parse(std::string_view text);

  // The value, or empty when the section or the key is absent.
  std::string GetString(std::string_view section, std::string_view key) const;
  // The value when present (even when empty), else `fallback`.
  std::string GetString(std::string_view section, std::string_view key,
                        std::string_view fallback) const;
  // The C library's decimal value of a present, non-empty value, else `fallback`.
  int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback) const;
  // For a present, non-empty value: its integer value is not 0; else `fallback`.
  bool GetBool(std::string_view section, std::string_view key, bool fallback) const;

  // The value or null when absent.
  const std::string* Find(std::string_view section, std::string_view key) const;
  bool HasSection(std::string_view section) const;
  const Sections& GetSections() const { return m_sections; }
  int32_t GetEncoding() const { return m_encoding; }

 private:
  void Store(const std::string& section, Keys& keys);

  int32_t m_encoding;
  Sections m_sections;
};

}  // namespace velmora
