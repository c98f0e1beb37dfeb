#include "storage/encoding.h"

#include <iconv.h>

#include <atomic>
#include <cerrno>
#include <map>
#include <memory>
#include <utility>

namespace velmora {
namespace {

std::atomic<int32_t> g_default_name_encoding{kEncodingUtf8};

constexpr char32_t kReplacement = 0xFFFD;
constexpr std::string_view kUtf16Replacement{"\xFD\xFF", 2};

// The converters of the C library this file uses, each with the name shown
// when it is missing. UTF-8 and UTF-16 are converted here without them.
struct TLibraryCharset {
  const char* iconv_name;
  const char* shown_name;
};
constexpr TLibraryCharset kShiftJis{"CP932", "Shift_JIS (code page 932)"};
constexpr TLibraryCharset kEucJp{"EUC-JP-MS", "EUC-JP"};
constexpr TLibraryCharset kIso2022Jp{"ISO-2022-JP", "ISO-2022-JP"};
constexpr const TLibraryCharset* kLibraryCharsets[] = {&kShiftJis, &kEucJp, &kIso2022Jp};

bool IsAscii(std::string_view text) {
  for (unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp >= 0x10000) {
    cp -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
  } else {
    out.push_back(static_cast<char16_t>(cp));
  }
}

// Length of the well-formed UTF-8 sequence at s[i], or the length of the
// longest prefix of one (at least 1) when it is malformed, with `ok` false.
// Overlong forms, surrogates and values above U+10FFFF are malformed.
size_t Utf8Sequence(std::string_view s, size_t i, char32_t& cp, bool& ok) {
  const auto c = static_cast<unsigned char>(s[i]);
  ok = false;
  if (c < 0x80) {
    cp = c;
    ok = true;
    return 1;
  }
  size_t len = 0;
  unsigned char lo = 0x80;
  unsigned char hi = 0xBF;
  if (c >= 0xC2 && c <= 0xDF) {
    len = 2;
    cp = c & 0x1F;
  } else if (c >= 0xE0 && c <= 0xEF) {
    len = 3;
    cp = c & 0x0F;
    if (c == 0xE0) lo = 0xA0;
    if (c == 0xED) hi = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    len = 4;
    cp = c & 0x07;
    if (c == 0xF0) lo = 0x90;
    if (c == 0xF4) hi = 0x8F;
  } else {
    return 1;
  }
  for (size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) return k;
    const auto t = static_cast<unsigned char>(s[i + k]);
    if (t < (k == 1 ? lo : 0x80) || t > (k == 1 ? hi : 0xBF)) return k;
    cp = (cp << 6) | (t & 0x3F);
  }
  ok = true;
  return len;
}

// Bytes of the character of a byte-oriented source that starts at `at`: a
// lead byte followed by a byte that can be its trail is one character, so a
// character with no mapping is replaced whole and its trail byte (which may
// be "@", "[", "\" or "]") never reaches the result on its own.
size_t ShiftJisCharacter(const unsigned char* at, size_t left) {
  const unsigned char c = at[0];
  if (left < 2 || !((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC))) return 1;
  const unsigned char t = at[1];
  return (t >= 0x40 && t <= 0xFC && t != 0x7F) ? 2 : 1;
}

size_t EucJpCharacter(const unsigned char* at, size_t left) {
  auto trail = [&](size_t k) { return k < left && at[k] >= 0xA1 && at[k] <= 0xFE; };
  const unsigned char c = at[0];
  if (c == 0x8F) return trail(1) && trail(2) ? 3 : 1;
  if (c == 0x8E || (c >= 0xA1 && c <= 0xFE)) return trail(1) ? 2 : 1;
  return 1;
}

using CharacterFn = size_t (*)(const unsigned char* at, size_t left);

size_t Utf16Character(const unsigned char* at, size_t left) {
  if (left < 2) return left;
  const unsigned unit = at[0] | at[1] << 8;
  if (unit >= 0xD800 && unit < 0xDC00 && left >= 4) {
    const unsigned next = at[2] | at[3] << 8;
    if (next >= 0xDC00 && next < 0xE000) return 4;
  }
  return 2;
}

// One iconv conversion descriptor, closed when it goes out of scope.
class CConverter {
 public:
  explicit CConverter(iconv_t cd) : m_cd(cd) {}
  ~CConverter() { iconv_close(m_cd); }
  CConverter(const CConverter&) = delete;
  CConverter& operator=(const CConverter&) = delete;

  // Converts the whole input. Where iconv stops at a sequence the source
  // cannot decode or the target cannot encode (EILSEQ, or EINVAL for one cut
  // off at the end), `bad` is written for the one character `character`
  // measures there. A stateful target (ISO-2022-JP) is first brought back to
  // its initial state, so that `bad` is read as ASCII.
  void Run(const char* data, size_t size, std::string_view bad, CharacterFn character,
           std::string& out) {
    iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    char buffer[4096];
    char* in = const_cast<char*>(data);
    size_t in_left = size;
    auto drain = [&](bool flush) {
      char* dst = buffer;
      size_t dst_left = sizeof(buffer);
      if (flush) iconv(m_cd, nullptr, nullptr, &dst, &dst_left);
      out.append(buffer, static_cast<size_t>(dst - buffer));
    };
    while (in_left > 0) {
      char* dst = buffer;
      size_t dst_left = sizeof(buffer);
      const size_t rc = iconv(m_cd, &in, &in_left, &dst, &dst_left);
      const int error = errno;
      out.append(buffer, static_cast<size_t>(dst - buffer));
      if (rc != static_cast<size_t>(-1) || error == E2BIG) continue;
      drain(true);
      out.append(bad);
      const size_t n = character(reinterpret_cast<const unsigned char*>(in), in_left);
      in += n;
      in_left -= n;
    }
    drain(true);
  }

 private:
  iconv_t m_cd;
};

// Opening a descriptor loads conversion tables, which costs far more than a
// short conversion; each thread keeps the descriptors it has opened. Null
// when the C library has no such converter.
CConverter* GetConverter(const char* to, const char* from) {
  thread_local std::map<std::pair<const char*, const char*>, std::unique_ptr<CConverter>> cache;
  auto [it, inserted] = cache.try_emplace({to, from});
  if (inserted) {
    iconv_t cd = iconv_open(to, from);
    if (cd != reinterpret_cast<iconv_t>(-1)) it->second = std::make_unique<CConverter>(cd);
  }
  return it->second.get();
}

std::u16string FromBytes(const std::string& bytes) {
  std::u16string text(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < text.size(); ++i) {
    text[i] = static_cast<char16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                    static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
  }
  return text;
}

// Decodes a byte-oriented multi-byte source to UTF-16 through the C library:
// each character that does not decode becomes one U+FFFD. Without the
// converter every non-ASCII character becomes U+FFFD.
std::u16string DecodeWith(std::string_view text, const TLibraryCharset& charset,
                          CharacterFn character) {
  if (text.empty()) return {};
  CConverter* converter = GetConverter("UTF-16LE", charset.iconv_name);
  if (converter == nullptr) {
    std::u16string out;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = 0; i < text.size();) {
      const size_t n = p[i] < 0x80 ? 1 : character(p + i, text.size() - i);
      out.push_back(n == 1 && p[i] < 0x80 ? p[i] : static_cast<char16_t>(kReplacement));
      i += n;
    }
    return out;
  }
  std::string bytes;
  bytes.reserve(text.size() * 2);
  converter->Run(text.data(), text.size(), kUtf16Replacement, character, bytes);
  return FromBytes(bytes);
}

// Encodes UTF-16 into a multi-byte target through the C library: a
// character (one unit or a surrogate pair) the target lacks becomes one "?".
// Without the converter every non-ASCII character becomes "?".
std::string EncodeWith(std::u16string_view text, const TLibraryCharset& charset) {
  std::string out;
  if (text.empty()) return out;
  CConverter* converter = GetConverter(charset.iconv_name, "UTF-16LE");
  if (converter == nullptr) {
    for (size_t i = 0; i < text.size(); ++i) {
      const char16_t unit = text[i];
      if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
          text[i + 1] < 0xE000) {
        ++i;
      }
      out.push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
    }
    return out;
  }
  std::string bytes(text.size() * 2, '\0');
  for (size_t i = 0; i < text.size(); ++i) {
    bytes[2 * i] = static_cast<char>(text[i] & 0xFF);
    bytes[2 * i + 1] = static_cast<char>(text[i] >> 8);
  }
  out.reserve(text.size() * 2);
  converter->Run(bytes.data(), bytes.size(), "?", Utf16Character, out);
  return out;
}

// ISO-2022-JP is decoded by mapping it onto EUC-JP, which carries the same
// character sets without shift states: JIS X 0208 (ESC $ @, ESC $ B) pairs
// get the high bit, half-width kana (ESC ( I) are prefixed with 0x8E, JIS X
// 0212 (ESC $ ( D) with 0x8F. Controls pass in every state. A byte that
// cannot stand where it is becomes 0xFF, which decodes to U+FFFD.
std::string Iso2022JpToEucJp(std::string_view text) {
  enum class EMode { kAscii, kKanji, kKana, kSupplement };
  EMode mode = EMode::kAscii;
  std::string out;
  out.reserve(text.size());
  size_t i = 0;
  auto at = [&](size_t k) { return k < text.size() ? static_cast<unsigned char>(text[k]) : 0; };
  auto starts = [&](std::string_view s) { return text.substr(i, s.size()) == s; };
  while (i < text.size()) {
    const unsigned char c = at(i);
    if (c == 0x1B) {
      constexpr std::pair<std::string_view, EMode> kEscapes[] = {
          {"\x1B(B", EMode::kAscii},  {"\x1B(J", EMode::kAscii},      {"\x1B$@", EMode::kKanji},
          {"\x1B$B", EMode::kKanji},  {"\x1B$(D", EMode::kSupplement}, {"\x1B(I", EMode::kKana}};
      bool known = false;
      for (const auto& [escape, next] : kEscapes) {
        if (starts(escape)) {
          mode = next;
          i += escape.size();
          known = true;
          break;
        }
      }
      if (!known) {
        out.push_back('\xFF');
        ++i;
      }
      continue;
    }
    if (c >= 0x80) {
      out.push_back('\xFF');
      ++i;
    } else if (c < 0x21 || c == 0x7F || mode == EMode::kAscii) {
      out.push_back(static_cast<char>(c));
      ++i;
    } else if (mode == EMode::kKana) {
      if (c <= 0x5F) {
        out.push_back('\x8E');
        out.push_back(static_cast<char>(c | 0x80));
      } else {
        out.push_back('\xFF');
      }
      ++i;
    } else {
      const unsigned char t = at(i + 1);
      if (t < 0x21 || t > 0x7E) {
        out.push_back('\xFF');  // half a character
        ++i;
        continue;
      }
      if (mode == EMode::kSupplement) out.push_back('\x8F');
      out.push_back(static_cast<char>(c | 0x80));
      out.push_back(static_cast<char>(t | 0x80));
      i += 2;
    }
  }
  return out;
}

std::u16string Decode(std::string_view text, std::string_view name) {
  if (name == "sjis") return ShiftJisToUtf16(text);
  if (name == "euc") return DecodeWith(text, kEucJp, EucJpCharacter);
  if (name == "jis") return DecodeWith(Iso2022JpToEucJp(text), kEucJp, EucJpCharacter);
  return Utf8ToUtf16(text);
}

std::string Encode(std::u16string_view text, std::string_view name) {
  if (name == "sjis") return Utf16ToShiftJis(text);
  if (name == "euc") return EncodeWith(text, kEucJp);
  if (name == "jis") return EncodeWith(text, kIso2022Jp);
  return Utf16ToUtf8(text);
}

bool IsEncodingName(std::string_view name) {
  return name == "sjis" || name == "euc" || name == "jis" || name == "utf8";
}

// Validity checks used by the detector. A character cut off at the end is
// accepted only when `cut` says the text goes on beyond what is examined.
bool ValidUtf8(std::string_view s, bool cut) {
  for (size_t i = 0; i < s.size();) {
    char32_t cp = 0;
    bool ok = false;
    const size_t n = Utf8Sequence(s, i, cp, ok);
    if (ok) {
      i += n;
      continue;
    }
    const auto lead = static_cast<unsigned char>(s[i]);
    return cut && i + n == s.size() && lead >= 0xC2 && lead <= 0xF4;
  }
  return true;
}

bool ValidShiftJis(std::string_view s, bool cut, int* halfwidth_kana, int* pairs) {
  *halfwidth_kana = 0;
  *pairs = 0;
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
    } else if (c >= 0xA1 && c <= 0xDF) {
      ++*halfwidth_kana;
      ++i;
    } else if ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) {
      if (i + 1 >= s.size()) return cut;
      const auto t = static_cast<unsigned char>(s[i + 1]);
      if (t < 0x40 || t == 0x7F || t > 0xFC) return false;
      ++*pairs;
      i += 2;
    } else {
      return false;
    }
  }
  return true;
}

bool ValidEucJp(std::string_view s, bool cut) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    const size_t len = c == 0x8F ? 3 : 2;
    if (c != 0x8E && c != 0x8F && (c < 0xA1 || c > 0xFE)) return false;
    for (size_t k = 1; k < len; ++k) {
      if (i + k >= s.size()) return cut;
      const auto t = static_cast<unsigned char>(s[i + k]);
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
  std::u16string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    char32_t cp = 0;
    bool ok = false;
    i += Utf8Sequence(text, i, cp, ok);
    AppendUtf16(out, ok ? cp : kReplacement);
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size() * 3);
  for (size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xE000) {
      const bool paired = cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                          text[i + 1] < 0xE000;
      cp = paired ? 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00) : kReplacement;
    }
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

std::string Utf16ToShiftJis(std::u16string_view text) { return EncodeWith(text, kShiftJis); }

std::u16string ShiftJisToUtf16(std::string_view text) {
  return DecodeWith(text, kShiftJis, ShiftJisCharacter);
}

std::string ShiftJisToUtf8(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  return Utf16ToUtf8(ShiftJisToUtf16(text));
}

std::string Utf8ToShiftJis(std::string_view text) {
  if (IsAscii(text)) return std::string(text);
  return Utf16ToShiftJis(Utf8ToUtf16(text));
}

std::string DetectEncoding(std::string_view text) {
  constexpr size_t kWindow = 8192;
  const bool cut = text.size() > kWindow;
  const std::string_view window = text.substr(0, kWindow);
  if (window.find('\x1B') != std::string_view::npos && IsAscii(window)) return "jis";
  if (ValidUtf8(window, cut)) return "utf8";
  int kana = 0;
  int pairs = 0;
  const bool sjis = ValidShiftJis(window, cut, &kana, &pairs);
  const bool euc = ValidEucJp(window, cut);
  if (sjis && !euc) return "sjis";
  if (euc && !sjis) return "euc";
  // Valid in both: EUC-JP text read as Shift_JIS is mostly half-width kana,
  // which real Shift_JIS text uses rarely.
  if (sjis && euc) return kana > pairs ? "euc" : "sjis";
  return "sjis";
}

std::string ConvertEncoding(std::string_view text, std::string_view from, std::string_view to) {
  if (!IsEncodingName(to) || text.empty()) return std::string(text);
  const std::string source = IsEncodingName(from) ? std::string(from) : DetectEncoding(text);
  if (source == to) return std::string(text);
  return Encode(Decode(text, source), to);
}

const std::vector<std::string>& MissingTextConverters() {
  static const std::vector<std::string> messages = [] {
    std::vector<std::string> result;
    for (const TLibraryCharset* charset : kLibraryCharsets) {
      for (bool decode : {true, false}) {
        const char* to = decode ? "UTF-16LE" : charset->iconv_name;
        const char* from = decode ? charset->iconv_name : "UTF-16LE";
        iconv_t cd = iconv_open(to, from);
        if (cd != reinterpret_cast<iconv_t>(-1)) {
          iconv_close(cd);
          continue;
        }
        result.push_back(std::string("the C library cannot convert text ") +
                         (decode ? "from " : "to ") + charset->shown_name + " (iconv has no \"" +
                         charset->iconv_name + "\" converter; are its gconv modules installed?); " +
                         "its characters will show as \"?\"");
      }
    }
    return result;
  }();
  return messages;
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
