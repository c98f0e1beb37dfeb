/*
 * Implements CVariant's lazy conversions: a getter fills the mutable non-native form once and
 * marks the cache valid, and a setter stores the native form and invalidates the cache. ParseText
 * and IsNumberText apply the two text rules. The file-local helpers test bytes directly, so no
 * locale affects them.
 */
#include "variables/variant.h"

#include <charconv>

namespace velmora {
namespace {

bool IsCSpace(unsigned char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

int DigitValue(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  // 99 is above every base, so `digit >= base` ends the parse loop and IsNumberText rejects the
  // byte.
  return 99;
}

bool HasHexPrefix(std::string_view text) {
  return text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

const std::string& CVariant::GetString() const {
  if (!m_is_string && !m_cache_valid) {
    // The longest int32 in decimal is "-2147483648", 11 bytes, so to_chars always fits here.
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), m_number);
    m_text.assign(buffer, result.ptr);
    m_cache_valid = true;
  }
  return m_text;
}

int32_t CVariant::GetInt() const {
  if (m_is_string && !m_cache_valid) {
    m_number = ParseText(m_text);
    m_cache_valid = true;
  }
  return m_number;
}

void CVariant::SetString(std::string_view text) {
  m_text.assign(text.data(), text.size());
  m_is_string = true;
  m_cache_valid = false;
}

void CVariant::SetInt(int32_t number) {
  m_number = number;
  m_is_string = false;
  m_cache_valid = false;
}

bool CVariant::IsNumber() const { return !m_is_string || IsNumberText(m_text); }

bool CVariant::EqualsNumber(int32_t number) const { return IsNumber() && GetInt() == number; }

int32_t CVariant::ParseText(std::string_view text) {
  // The base is chosen from the untrimmed text, so " 0x1F" and "-0x1F" are read in decimal and
  // stop at the 'x', giving 0.
  const int base = HasHexPrefix(text) ? 16 : 10;
  std::size_t pos = 0;
  while (pos < text.size() && IsCSpace(static_cast<unsigned char>(text[pos]))) ++pos;
  bool negative = false;
  if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  // The optional prefix only counts when a hexadecimal digit follows it;
  // otherwise the "0" alone is the number.
  if (base == 16 && HasHexPrefix(text.substr(pos)) && pos + 2 < text.size() &&
      DigitValue(static_cast<unsigned char>(text[pos + 2])) < 16) {
    pos += 2;
  }
  uint64_t value = 0;
  bool overflow = false;
  for (; pos < text.size(); ++pos) {
    const int digit = DigitValue(static_cast<unsigned char>(text[pos]));
    if (digit >= base) break;
    value = value * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    // On overflow the value is clamped, so "4294967296" and "-99999999999" both end as 0xFFFFFFFF,
    // which is -1.
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0xFFFFFFFFu;  // keeps the accumulator bounded while digits remain
    }
  }
  uint32_t bits = static_cast<uint32_t>(value);
  if (overflow) {
    bits = 0xFFFFFFFFu;
  } else if (negative) {
    // The unsigned negation wraps: "-5" gives 4294967291, which reads back as -5 once cast.
    bits = 0u - bits;
  }
  return static_cast<int32_t>(bits);
}

bool CVariant::IsNumberText(std::string_view text) {
  if (text.empty()) return false;
  if (HasHexPrefix(text)) {
    for (const char c : text.substr(2)) {
      if (DigitValue(static_cast<unsigned char>(c)) >= 16) return false;
    }
    return true;
  }
  // The hex form is accepted only at the very start, so "-0x1" fails on the 'x'. A lone "-" leaves
  // an empty text, which passes.
  if (text.front() == '-') text.remove_prefix(1);
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace velmora
