/*
 * Implements the byte-string codings declared in the header as free functions. Each one builds a
 * new output string from its input in a single pass, and no state is shared between calls. URL and
 * Base64 encoding map bytes through the two tables below. URL decoding and character-reference
 * decoding scan left to right and consume a whole escape at once. The HMAC is delegated to
 * OpenSSL's one-shot HMAC call with SHA-1, and FormatDateTime fills a pattern by first-match
 * replacement through the small helpers.
 */
#include "variables/text_coding.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "storage/encoding.h"

namespace velmora {
namespace {

// Indexed by a 4-bit nibble, so byte >> 4 and byte & 0x0F are always in range.
constexpr char kUpperHex[] = "0123456789ABCDEF";
// Indexed by a 6-bit group value below 64, so the terminating zero is never read.
constexpr char kBase64Alphabet[] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

bool IsUnreserved(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Starting at `base` makes any byte that is not a hex digit fail the final test. For example, 'a'
// in base 10 gives 10, which is not below 10, so the result is -1; in base 16 it gives 10.
int DigitValue(char byte, int base) {
  int value = base;
  if (byte >= '0' && byte <= '9') {
    value = byte - '0';
  } else if (byte >= 'a' && byte <= 'f') {
    value = byte - 'a' + 10;
  } else if (byte >= 'A' && byte <= 'F') {
    value = byte - 'A' + 10;
  }
  return value < base ? value : -1;
}

// Replaces the first occurrence of `pattern` in `text`; false when absent.
bool ReplaceFirst(std::string& text, std::string_view pattern, std::string_view value) {
  const size_t at = text.find(pattern);
  if (at == std::string::npos) return false;
  text.replace(at, pattern.size(), value);
  return true;
}

// The longest int32 text is 11 bytes plus the terminator, which fits in 16, and snprintf truncates
// rather than overruns.
std::string Format(const char* format, int value) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

}  // namespace

std::string UrlEncode(std::string_view text) {
  std::string out;
  // This is only a lower bound, since each escaped byte takes three output bytes.
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (IsUnreserved(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      // For example, byte 0xE3 becomes '%', then kUpperHex[14] 'E' and kUpperHex[3] '3', giving
      // "%E3".
      out.push_back(kUpperHex[byte >> 4]);
      out.push_back(kUpperHex[byte & 0x0F]);
    }
  }
  return out;
}

std::string UrlDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '+') {
      out.push_back(' ');
    } else if (c == '%' && text.size() - i > 2) {
      // strtol over a copy of exactly the two bytes: white space, a sign and
      // "0x" are taken the way the C library takes them.
      const char hex[3] = {text[i + 1], text[i + 2], '\0'};
      out.push_back(static_cast<char>(std::strtol(hex, nullptr, 16)));
      // Together with the loop's ++i, this steps past the '%' and both bytes after it, even when
      // strtol used fewer of them.
      i += 2;
    } else {
      out.push_back(c);
    }
  }
  return out;
}

std::string Base64Encode(std::string_view bytes) {
  std::string out;
  // Four symbols for each started group of three bytes; for 5 bytes, (5 + 2) / 3 * 4 = 8.
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Packs three bytes big-endian into 24 bits, then takes four 6-bit indices from the top down.
    const uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kBase64Alphabet[group >> 18]);
    out.push_back(kBase64Alphabet[(group >> 12) & 0x3F]);
    out.push_back(kBase64Alphabet[(group >> 6) & 0x3F]);
    out.push_back(kBase64Alphabet[group & 0x3F]);
  }
  // Zero, one or two bytes remain. A partial group is zero-filled on the right. For example, "M"
  // (0x4D) packs to 0x4D0000, whose indices 19 and 16 give "TQ==".
  const size_t rest = bytes.size() - i;
  if (rest > 0) {
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out.push_back(kBase64Alphabet[group >> 18]);
    out.push_back(kBase64Alphabet[(group >> 12) & 0x3F]);
    out.push_back(rest == 2 ? kBase64Alphabet[(group >> 6) & 0x3F] : '=');
    out.push_back('=');
  }
  return out;
}

std::string HmacSha1(std::string_view key, std::string_view message) {
  // `length` reports how many of these bytes SHA-1 actually wrote.
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // A null key pointer would make OpenSSL refuse an empty key.
  static constexpr unsigned char kEmpty = 0;
  const void* key_bytes = key.empty() ? &kEmpty : static_cast<const void*>(key.data());
  // An empty message also gets a non-null pointer; with size 0, no byte behind it is read.
  const auto* message_bytes = reinterpret_cast<const unsigned char*>(message.data());
  if (HMAC(EVP_sha1(), key_bytes, static_cast<int>(key.size()),
           message.empty() ? &kEmpty : message_bytes, message.size(), digest.data(),
           &length) == nullptr) {
    // A failed call gives the empty string rather than a partial digest.
    return {};
  }
  // Only `length` bytes are returned, so the zero-filled tail of the buffer is dropped.
  return std::string(reinterpret_cast<const char*>(digest.data()), length);
}

std::string DecodeCharacterReferences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '#') {
      size_t digits = i + 2;
      int base = 10;
      // A bare "&#x" followed by no hex digit counts as having no digits, so it is copied
      // unchanged.
      if (digits < text.size() && (text[digits] == 'x' || text[digits] == 'X')) {
        base = 16;
        ++digits;
      }
      size_t end = digits;
      uint32_t code = 0;
      while (end < text.size() && DigitValue(text[end], base) >= 0) {
        // Only the low 16 bits count, so wrapping on the way is harmless.
        code =
            code * static_cast<uint32_t>(base) + static_cast<uint32_t>(DigitValue(text[end], base));
        ++end;
      }
      // For example, "&#x41;" reads 0x41, emits "A" and skips the ";". "&#65537;" gives 65537 &
      // 0xFFFF = 1, which is U+0001.
      if (end > digits) {
        const char16_t unit = static_cast<char16_t>(code & 0xFFFF);
        out += Utf16ToUtf8(std::u16string_view(&unit, 1));
        // The terminator (normally ";") goes with the reference.
        i = end < text.size() ? end + 1 : end;
        continue;
      }
    }
    // A byte that starts no valid reference, including "&#" with no digits, is copied alone, and
    // scanning resumes at the next byte.
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

std::string FormatDateTime(std::string_view pattern, const std::tm& time) {
  std::string text(pattern.empty() ? std::string_view("yyyy/MM/dd hh:mm:ss") : pattern);
  const int year = time.tm_year + 1900;
  // The year is replaced first so that "yy" is never taken out of a "yyyy". "yy" is tried only
  // when there is no "yyyy", and it gives the year modulo 100.
  if (!ReplaceFirst(text, "yyyy", Format("%04d", year))) {
    ReplaceFirst(text, "yy", Format("%02d", year % 100));
  }
  struct Field {
    const char* two;
    const char* one;
    int value;
  };
  // The matching is case-sensitive, so "MM" for the month and "mm" for the minute stay apart.
  // Inserted digits contain no letters, so later fields never match them. A single letter is tried
  // only when its double form is absent; for example, "M/d" on March 5 gives "3/5".
  const Field fields[] = {
      {"MM", "M", time.tm_mon + 1}, {"dd", "d", time.tm_mday}, {"hh", "h", time.tm_hour},
      {"mm", "m", time.tm_min},     {"ss", "s", time.tm_sec},
  };
  for (const Field& field : fields) {
    if (!ReplaceFirst(text, field.two, Format("%02d", field.value))) {
      ReplaceFirst(text, field.one, Format("%d", field.value));
    }
  }
  return text;
}

}  // namespace velmora
