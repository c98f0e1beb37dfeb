#pragma once
// Byte-string codings used by the var tag and the online save transfer: URL
// percent coding, Base64, HMAC-SHA1, numeric character references and the
// date pattern of file_update_time. Pure functions over byte strings; they
// know nothing of variables or scripts.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace velmora {

// Every byte outside A-Z a-z 0-9 - . _ ~ becomes "%" and two upper-case
// hexadecimal digits.
std::string UrlEncode(std::string_view text);
// "+" becomes a blank; "%" and the two bytes after it become the byte those
// two bytes give when read by strtol in base 16 (reading stops at the first
// non-digit; no digit gives 0). A "%" with fewer than two bytes after it is
// copied as it is, so nothing past the end is ever read.
std::string UrlDecode(std::string_view text);
// Standard alphabet with "+" and "/", "=" padding, no line breaks.
std::string Base64Encode(std::string_view bytes);
// The 20-byte HMAC-SHA1 (RFC 2104) of `message` under `key`.
std::string HmacSha1(std::string_view key, std::string_view message);
// "&#" followed by decimal digits, or by "x"/"X" and hexadecimal digits,
// becomes the UTF-8 form of the code modulo 65536 (one UTF-16 unit); the
// byte after the digits is dropped whatever it is. Other bytes are copied.
std::string DecodeCharacterReferences(std::string_view text);
// The pattern of file_update_time: the first "yyyy" (else "yy"), "MM" (else
// "M"), "dd"/"d", "hh"/"h", "mm"/"m", "ss"/"s", in that order, each replaced
// by the field of `time` (the double forms zero-padded to two digits, the
// year to four). An empty pattern means "yyyy/MM/dd hh:mm:ss".
std::string FormatDateTime(std::string_view pattern, const std::tm& time);

}  // namespace velmora
