#pragma once
// Text-encoding conversions. The engine keeps text as byte strings in the
// script encoding (Shift_JIS, meaning Windows code page 932, or UTF-8) and
// meets UTF-16 and UTF-8 at the operating-system boundary. Every conversion
// goes through these functions; they know nothing of files or scripts.
//
// Rules shared by every conversion: the whole input is converted character by
// character; an empty input gives an empty result; ASCII bytes pass unchanged.
// A character with no mapping in the target becomes one "?" however many
// bytes it has, so no byte of it can be read as ASCII (as script syntax) on
// its own. A malformed or truncated sequence in the source is one character
// with no mapping: one "?" in a multi-byte target, one U+FFFD in a Unicode
// target (for UTF-8, the longest prefix of a valid sequence counts as one).
//
// UTF-8 and UTF-16 are converted here; Shift_JIS (code page 932), EUC-JP and
// ISO-2022-JP through the C library's iconv. When the C library lacks one of
// those converters, the conversions treat every non-ASCII character of that
// encoding as unmappable; MissingTextConverters says so once, at start-up.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora {

// Name-encoding codes: how path names and scenario text are encoded.
inline constexpr int32_t kEncodingShiftJis = 0;
inline constexpr int32_t kEncodingEucJp = 1;
inline constexpr int32_t kEncodingUtf8 = 2;

// The process-wide default name encoding. It is UTF-8 until start-up has read
// system.ini; every file object copies it when constructed.
int32_t GetDefaultNameEncoding();
void SetDefaultNameEncoding(int32_t code);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);
std::string Utf16ToShiftJis(std::u16string_view text);
std::u16string ShiftJisToUtf16(std::string_view text);
std::string ShiftJisToUtf8(std::string_view text);
std::string Utf8ToShiftJis(std::string_view text);

// Converts between the encodings named "sjis", "euc", "jis" (ISO-2022-JP) and
// "utf8". When `from` is empty or not one of these names, the encoding of the
// text is detected first. An unknown `to` returns the text unchanged.
std::string ConvertEncoding(std::string_view text, std::string_view from, std::string_view to);

// Detects the encoding of a byte string from its first 8192 bytes: one of
// "sjis", "euc", "jis", "utf8". Pure ASCII is "utf8". A character cut off at
// the end of those bytes is accepted only when the text goes on after them.
std::string DetectEncoding(std::string_view text);

// One message per converter the C library lacks (empty when all are there),
// worked out on the first call. The program shows them at start-up.
const std::vector<std::string>& MissingTextConverters();

// Length in bytes of the character that starts with `lead` in the given name
// encoding (1 for single-byte characters). Used to step over two-byte
// characters whose trail byte could be taken for a backslash or a quote.
int CharacterLength(int32_t encoding, unsigned char lead);

}  // namespace velmora
