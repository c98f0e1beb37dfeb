#pragma once
// CVariant: one dynamically typed value cell, either a signed 32-bit integer
// or a byte string. Each cell converts lazily to the other form and caches the
// result until its next assignment, so a numeric text read as a number again
// and again is parsed once. Text is an uninterpreted byte string in the script
// encoding; no encoding conversion happens here.

#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CVariant {
 public:
  CVariant() = default;
  CVariant(const CVariant&) = default;
  CVariant(CVariant&&) noexcept = default;
  CVariant& operator=(const CVariant&) = default;
  CVariant& operator=(CVariant&&) noexcept = default;
  virtual ~CVariant() = default;

  // The text form: the native text, or the number in decimal ("-" for
  // negatives, no "+", no leading zeros), formatted once and cached.
  virtual const std::string& GetString() const;
  // The number form: the native number, or the text read by ParseText,
  // parsed once and cached.
  virtual int32_t GetInt() const;
  virtual void SetString(std::string_view text);
  // The previous text stays in the cell as spare capacity but is never read.
  virtual void SetInt(int32_t number);
  // True when the native value is the text (the kind, not the content).
  virtual bool IsString() const { return m_is_string; }
  // True for a number, or for a text that IsNumberText accepts.
  virtual bool IsNumber() const;
  virtual bool EqualsNumber(int32_t number) const;

  // Text to number: "0x"/"0X" at the start selects hexadecimal, anything else
  // decimal, read with the C library's unsigned rule (leading white space,
  // optional sign, stop at the first non-digit, no digits gives 0, overflow
  // gives 4294967295), and the 32 bits are taken as signed: "-5" gives -5,
  // "4294967295" gives -1, "12abc" gives 12, "abc" gives 0.
  static int32_t ParseText(std::string_view text);
  // True for "0x"/"0X" followed only by hexadecimal digits, or an optional
  // "-" followed only by decimal digits ("-" and "0x" alone count); false for
  // the empty text, a "+", a blank or a decimal point.
  static bool IsNumberText(std::string_view text);

 private:
  bool m_is_string = false;
  mutable bool m_cache_valid = false;
  mutable std::string m_text;
  mutable int32_t m_number = 0;
};

}  // namespace velmora
