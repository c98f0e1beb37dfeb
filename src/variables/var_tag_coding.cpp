// The var tag's conversions and encodings.
#include <array>

#include "script/script_block.h"
#include "storage/encoding.h"
#include "variables/text_coding.h"
#include "variables/var_tag.h"
#include "variables/var_tag_host.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

// The three messages ConvertEncoding reports at level 1 (error). They are UTF-8 text, and the host
// converts them before showing them in Shift_JIS games.
constexpr std::string_view kMissingToMessage = "変換先文字コード(to)の指定がありません。";
constexpr std::string_view kMissingSourceMessage = "変換元(source)の指定がありません。";
constexpr std::string_view kBadToMessage = "変換先文字コード(to)の指定が不正です。";

// The only encodings convert_encoding accepts. The comparison is exact, so "to" = "utf-8" or
// "UTF8" is rejected, and a "from" spelled that way is treated as absent.
constexpr std::array<std::string_view, 4> kEncodingNames = {"sjis", "euc", "jis", "utf8"};

bool IsEncodingName(std::string_view name) {
  for (const std::string_view known : kEncodingNames) {
    if (known == name) return true;
  }
  return false;
}

}  // namespace

// Checks run in a fixed order: missing "to", then missing "source", then an unrecognised "to". The
// first failure reports one error and returns without writing, so the variable keeps whatever
// value it had.
void CVarTag::ConvertEncoding(const CScriptBlock& block, const std::string& name) {
  if (!block.Has("to")) {
    m_host.ReportError(1, block, kMissingToMessage);
    return;
  }
  if (!block.Has("source")) {
    m_host.ReportError(1, block, kMissingSourceMessage);
    return;
  }
  const std::string& to = block.GetString("to");
  if (!IsEncodingName(to)) {
    m_host.ReportError(1, block, kBadToMessage);
    return;
  }
  // An absent or unknown "from" makes the conversion detect the encoding.
  std::string_view from = block.GetString("from");
  if (!IsEncodingName(from)) from = {};
  Variables().SetString(name, velmora::ConvertEncoding(block.GetString("source"), from, to));
}

// Unlike convert_encoding, this and the other single-step conversions below never report an error;
// each one always writes its result.
void CVarTag::ToUtf8(const CScriptBlock& block, const std::string& name) {
  Variables().SetString(name, ShiftJisToUtf8(block.GetString("source")));
}

void CVarTag::ToSjis(const CScriptBlock& block, const std::string& name) {
  Variables().SetString(name, Utf8ToShiftJis(block.GetString("source")));
}

void CVarTag::CharacterReferenceToUtf8(const CScriptBlock& block, const std::string& name) {
  Variables().SetString(name, DecodeCharacterReferences(block.GetString("source")));
}

void CVarTag::UrlEncode(const CScriptBlock& block, const std::string& name) {
  Variables().SetString(name, velmora::UrlEncode(block.GetString("source")));
}

void CVarTag::UrlDecode(const CScriptBlock& block, const std::string& name) {
  Variables().SetString(name, velmora::UrlDecode(block.GetString("source")));
}

void CVarTag::Base64Encode(const CScriptBlock& block, const std::string& name) {
  Variables().SetString(name, velmora::Base64Encode(block.GetString("source")));
}

// The HMAC-SHA1 digest is 20 raw bytes, so the stored Base64 text is always 28 characters long,
// whatever the lengths of the key and the message.
void CVarTag::HmacSha1Base64(const CScriptBlock& block, const std::string& name) {
  Variables().SetString(
      name, velmora::Base64Encode(HmacSha1(block.GetString("key"), block.GetString("message"))));
}

}  // namespace velmora
