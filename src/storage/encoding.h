#pragma once
// Text-encoding conversions. The engine keeps text as byte strings in the
// script encoding (Shift_JIS, meaning Windows code page 932, or UTF-8) and
// meets UTF-16 and UTF-8 at the operating-system boundary. Every conversion
// goes through these functions; they know nothing of files or scripts.
//
// Rules shared by every conversion: the whole input is converted character by
// character; an empty input gives an empty result; ASCII bytes pass unchanged.
// A character with no mapping in the target becomes "?" (U+FFFD in UTF-8 and
// UTF-16 targets never occurs: every source character maps into Unicode); a
// malformed or truncated byte sequence in the source becomes "?" in a
// multi-byte target and U+FFFD in a Unicode target, one per bad byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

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
// "sjis", "euc", "jis", "utf8". Pure ASCII is "utf8".
std::string DetectEncoding(std::string_view text);

// Length in bytes of the character that starts with `lead` in the given name
// encoding (1 for single-byte characters). Used to step over two-byte
// characters whose trail byte could be taken for a backslash or a quote.
int CharacterLength(int32_t encoding, unsigned char lead);

}  // namespace velmora
