#include "storage/encoding.h"

#include <iconv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <utility>
#include <cstring>
#include <stdexcept>

namespace velmora {
namespace {

std::atomic<int32_t> g_default_name_encoding{kEncodingUtf8};

// One iconv conversion descriptor, closed when it goes out of scope.
class Converter {
 public:
  Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {
    if (m_cd == reinterpret_cast<iconv_t>(-1)) {
      throw std::runtime_error(std::string("text conversion from ") + from + " to " + to +
                               " is not available");
    }
  }
  ~Converter() { iconv_close(m_cd); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts the whole input. A byte sequence the source cannot decode, or a
  // character the target cannot encode (iconv reports both as EILSEQ, and a
  // truncated sequence at the end as EINVAL), is replaced by `bad`; `skip`
  // tells how many bytes it spans (one byte for byte-oriented sources, a
  // whole unit or surrogate pair for UTF-16).
  using SkipFn = size_t (*)(const char* at, size_t left);
  std::string Run(const char* data, size_t size, std::string_view bad,
                  SkipFn skip = nullptr) {
    std::string out;
    out.reserve(size * 2 + 16);
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);  // back to the initial state
    char buffer[4096];
    char* in = const_cast<char*>(data);
    size_t in_left = size;
    while (in_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof(buffer);
      const size_t rc = iconv(m_cd, &in, &in_left, &dst, &dst_left);
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (rc != static_cast<size_t>(-1) || errno == E2BIG) continue;
      out.append(bad);
      const size_t n = std::min(skip ? skip(in, in_left) : size_t{1}, in_left);
      in += n;
      in_left -= n;
    }
    // Flush any shift state (ISO-2022-JP returns to ASCII).
    char* dst = buffer;
    size_t dst_left = sizeof(buffer);
    iconv(m_cd, nullptr, nullptr, &dst, &dst_left);
    out.append(buffer, static_cast<size_t>(dst - buffer));
    return out;
  }

 private:
  iconv_t m_cd;
};

// Opening a descriptor loads conversion tables, which costs far more than a
// short conversion; each thread keeps the descriptors it has opened.
Converter& GetConverter(const char* to, const char* from) {
  thread_local std::map<std::pair<std::string, std::string>, std::unique_ptr<Converter>> cache;
  std::unique_ptr<Converter>& converter = cache[{to, from}];
  if (!converter) converter = std::make_unique<Converter>(to, from);
  return *converter;
}

size_t SkipUtf16Unit(const char* at, size_t left) {
  if (left < 2) return left;
  unsigned unit = static_cast<unsigned char>(at[0]) | static_cast<unsigned char>(at[1]) << 8;
  if (unit >= 0xD800 && unit < 0xDC00 && left >= 4) {
    unsigned next = static_cast<unsigned char>(at[2]) | static_cast<unsigned char>(at[3]) << 8;
    if (next >= 0xDC00 && next < 0xE000) return 4;
  }
  return 2;
}

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

const char* IconvName(std::string_view name) {
  if (name == "sjis") return "CP932";
  if (name == "euc") return "EUC-JP-MS";
  if (name == "jis") return "ISO-2022-JP";
  if (name == "utf8") return "UTF-8";
  return nullptr;
}

constexpr std::string_view kUtf8Replacement = "\xEF\xBF\xBD";
constexpr std::string_view kUtf16Replacement{"\xFD\xFF", 2};

std::string ToBytes(std::u16string_view text) {
  std::string bytes(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  return bytes;
}

std::u16string FromBytes(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return text;
}

std::string Convert(std::string_view text, const char* to, const char* from,
                    std::string_view bad) {
  if (text.empty()) return {};
  return GetConverter(to, from).Run(text.data(), text.size(), bad);
}

// Validity checks used by the detector. A sequence cut off by the end of the
// examined window is accepted.
bool ValidUtf8(std::string_view s, bool* has_multibyte) {
  *has_multibyte = false;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    int len = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 0;
    if (len == 0 || c == 0xC0 || c == 0xC1) return false;
    for (int k = 1; k < len; ++k) {
      if (i + k >= s.size()) return true;
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    }
    *has_multibyte = true;
    i += len;
  }
  return true;
}

bool ValidShiftJis(std::string_view s, int* halfwidth_kana, int* pairs) {
  *halfwidth_kana = 0;
  *pairs = 0;
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
    } else if (c >= 0xA1 && c <= 0xDF) {
      ++*halfwidth_kana;
      ++i;
    } else if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      if (i + 1 >= s.size()) return true;
      unsigned char t = s[i + 1];
      if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
      ++*pairs;
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

bool ValidEucJp(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len = c == 0x8F ? 3 : 2;
    if (c != 0x8E && c != 0x8F && (c < 0xA1 || c > 0xFE)) return false;
    for (size_t k = 1; k < len; ++k) {
      if (i + k >= s.size()) return true;
      unsigned char t = s[i + k];
      if (t < 0xA1 || t > 0xFE) return false;
    }
    i += len;
  }
  return true;
}

}  // namespace

int32_t GetDefaultNameEncoding() { return g_default_name_encoding.load(); }
void SetDefaultNameEncoding(int32_t code) { g_default_name_encoding.store(code); }

std::u16string Utf8ToUtf16(std::string_view text) {
  if (text.empty()) return {};
  return FromBytes(Convert(text, "UTF-16LE", "UTF-8", kUtf16Replacement));
}

std::string Utf16ToUtf8(std::u16string_view text) {
  if (text.empty()) return {};
  std::string bytes = ToBytes(text);
  return GetConverter("UTF-8", "UTF-16LE").Run(bytes.data(), bytes.size(), kUtf8Replacement, SkipUtf16Unit);
}

std::string Utf16ToShiftJis(std::u16string_view text) {
  if (text.empty()) return {};
  std::string bytes = ToBytes(text);
  return GetConverter("CP932", "UTF-16LE").Run(bytes.data(), bytes.size(), "?", SkipUtf16Unit);
}

std::u16string ShiftJisToUtf16(std::string_view text) {
  if (text.empty()) return {};
  return FromBytes(Convert(text, "UTF-16LE", "CP932", kUtf16Replacement));
}

std::string ShiftJisToUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  return Convert(text, "UTF-8", "CP932", kUtf8Replacement);
}

std::string Utf8ToShiftJis(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  return Utf16ToShiftJis(Utf8ToUtf16(text));
}

std::string DetectEncoding(std::string_view text) {
  std::string_view window = text.substr(0, 8192);
  if (window.find('\x1B') != std::string_view::npos && IsAscii(window)) return "jis";
  bool multibyte = false;
  if (ValidUtf8(window, &multibyte)) return "utf8";
  int kana = 0;
  int pairs = 0;
  bool sjis = ValidShiftJis(window, &kana, &pairs);
  bool euc = ValidEucJp(window);
  if (sjis && !euc) return "sjis";
  if (euc && !sjis) return "euc";
  // Valid in both: EUC-JP text read as Shift_JIS is mostly half-width kana,
  // which real Shift_JIS text uses rarely.
  if (sjis && euc) return kana > pairs ? "euc" : "sjis";
  return "sjis";
}

std::string ConvertEncoding(std::string_view text, std::string_view from, std::string_view to) {
  const char* target = IconvName(to);
  if (target == nullptr || text.empty()) return std::string(text);
  const char* source = IconvName(from);
  std::string detected;
  if (source == nullptr) {
    detected = DetectEncoding(text);
    source = IconvName(detected);
  }
  if (std::strcmp(source, target) == 0) return std::string(text);
  if (to == "sjis") {
    // Through UTF-16 so that an unmappable character becomes one "?".
    if (std::strcmp(source, "UTF-8") == 0) return Utf8ToShiftJis(text);
    return Utf16ToShiftJis(FromBytes(Convert(text, "UTF-16LE", source, kUtf16Replacement)));
  }
  return Convert(text, target, source, to == "utf8" ? kUtf8Replacement : "?");
}

int CharacterLength(int32_t encoding, unsigned char lead) {
  switch (encoding) {
    case kEncodingShiftJis:
      return ((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC)) ? 2 : 1;
    case kEncodingEucJp:
      return ((lead >= 0xA1 && lead <= 0xF4) || lead == 0x8E) ? 2 : 1;
    default:
      if (lead < 0x80) return 1;
      if ((lead & 0xE0) == 0xC0) return 2;
      if ((lead & 0xF0) == 0xE0) return 3;
      if ((lead & 0xF8) == 0xF0) return 4;
      return 1;
  }
}

}  // namespace velmora
