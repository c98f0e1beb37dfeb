/*
 * Carries out the var tag. Execute either stores the data parameter in the named variable, or
 * looks up `system` in a fixed table of member-function pointers and calls the matching handler
 * with the block and the name. Handlers read their parameters from the block and write results
 * through Variables(), the host's store, so nothing persists between calls. Arrays are plain
 * variables name.0, name.1, … plus name.size, a layout shared by WriteArray, Array, Implode and
 * Explode. Character counts follow the host's script encoding, and substr reports bad ranges
 * through the host.
 */
#include "variables/var_tag.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "script/script_block.h"
#include "storage/encoding.h"
#include "variables/text_list.h"
#include "variables/var_tag_host.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

// Messages of substr.
constexpr std::string_view kNegativeSubstrMessage =
    "positionパラメータまたはlengthパラメータに負の値が設定されています。";
constexpr std::string_view kSubstrBeyondEndMessage =
    "positionパラメータとlengthパラメータの合計が、sourceパラメータの長さを超えています。";

// The byte length of the character at `pos`, cut short at the end of the
// text.
size_t CharacterBytes(std::string_view text, size_t pos, int32_t encoding) {
  // The min keeps a final character whose lead byte claims more bytes than remain from reaching
  // past the end.
  const auto length =
      static_cast<size_t>(CharacterLength(encoding, static_cast<unsigned char>(text[pos])));
  return std::min(length, text.size() - pos);
}

// The byte offset reached after stepping over `count` characters from
// `start`, or the end of the text.
size_t SkipCharacters(std::string_view text, size_t start, int64_t count, int32_t encoding) {
  size_t pos = start;
  // For example, if the lead bytes give lengths 1, 3 and 1, stepping two characters from 0 lands
  // at byte 4. Asking for more characters than exist stops at text.size().
  for (int64_t i = 0; i < count && pos < text.size(); ++i) {
    pos += CharacterBytes(text, pos, encoding);
  }
  return pos;
}

int32_t CountCharacters(std::string_view text, int32_t encoding) {
  int32_t count = 0;
  // Each lead byte counts as one character, including a final character that is cut short.
  for (size_t pos = 0; pos < text.size(); pos += CharacterBytes(text, pos, encoding)) ++count;
  return count;
}

// A text parameter with a default for when it is absent (an empty value is
// taken as it is).
std::string_view ParameterOr(const CScriptBlock& block, std::string_view key,
                             std::string_view fallback) {
  return block.Has(key) ? std::string_view(block.GetString(key)) : fallback;
}

}  // namespace

// NaN gives 0, and values at or beyond either int32 bound saturate. Otherwise the cast drops the
// fraction toward zero, so -2.7 gives -2.
int32_t TruncateToInt(double value) {
  if (std::isnan(value)) return 0;
  if (value >= static_cast<double>(std::numeric_limits<int32_t>::max())) {
    return std::numeric_limits<int32_t>::max();
  }
  if (value <= static_cast<double>(std::numeric_limits<int32_t>::min())) {
    return std::numeric_limits<int32_t>::min();
  }
  return static_cast<int32_t>(value);
}

CVarTag::CVarTag(IVarTagHost& host) : m_host(host) {}

// A linear search in which the first matching name wins. Both file_exists and file_exist map to
// the same handler. An unknown name gives null.
CVarTag::Operation CVarTag::FindOperation(std::string_view system) {
  struct Entry {
    std::string_view system;
    Operation operation;
  };
  static constexpr Entry kOperations[] = {
      {"var_exist", &CVarTag::VarExist},
      {"delete", &CVarTag::Delete},
      {"array", &CVarTag::Array},
      {"random", &CVarTag::Random},
      {"length", &CVarTag::Length},
      {"find", &CVarTag::Find},
      {"substr", &CVarTag::Substr},
      {"implode", &CVarTag::Implode},
      {"explode", &CVarTag::Explode},
      {"convert_encoding", &CVarTag::ConvertEncoding},
      {"to_utf8", &CVarTag::ToUtf8},
      {"to_sjis", &CVarTag::ToSjis},
      {"character_reference_to_utf8", &CVarTag::CharacterReferenceToUtf8},
      {"url_encode", &CVarTag::UrlEncode},
      {"url_decode", &CVarTag::UrlDecode},
      {"base64_encode", &CVarTag::Base64Encode},
      {"hmac_sha1_base64", &CVarTag::HmacSha1Base64},
      {"date", &CVarTag::Date},
      {"unixtime", &CVarTag::UnixTime},
      {"os", &CVarTag::Os},
      {"screen_width", &CVarTag::ScreenWidth},
      {"screen_height", &CVarTag::ScreenHeight},
      {"fullscreen", &CVarTag::Fullscreen},
      {"minimize", &CVarTag::Minimize},
      {"get_message_layer_width", &CVarTag::MessageLayerWidth},
      {"get_message_layer_height", &CVarTag::MessageLayerHeight},
      {"get_message_layer_line_width", &CVarTag::MessageLayerLineWidth},
      {"get_message_tags", &CVarTag::GetMessageTags},
      {"get_backlog_size", &CVarTag::GetBacklogSize},
      {"get_backlog_tags", &CVarTag::GetBacklogTags},
      {"get_layer_info", &CVarTag::GetLayerInfo},
      {"get_sound_info", &CVarTag::GetSoundInfo},
      {"file_exists", &CVarTag::FileExists},
      {"file_exist", &CVarTag::FileExists},
      {"file_update_time", &CVarTag::FileUpdateTime},
      {"file_crc", &CVarTag::FileCrc},
      {"get_exe_parameter", &CVarTag::GetExeParameter},
      {"get_font", &CVarTag::GetFont},
  };
  for (const Entry& entry : kOperations) {
    if (entry.system == system) return entry.operation;
  }
  return nullptr;
}

bool CVarTag::IsOperation(std::string_view system) { return FindOperation(system) != nullptr; }

void CVarTag::Execute(const CScriptBlock& block) {
  const std::string& name = block.GetString("name");
  // When the data parameter is present, `system` is never looked at.
  if (block.Has(kDataParameter)) {
    Variables().SetString(name, block.GetString(kDataParameter));
    return;
  }
  // An unknown or missing system does nothing and reports nothing.
  if (const Operation operation = FindOperation(block.GetString("system"))) {
    (this->*operation)(block, name);
  }
}

bool CVarTag::IsFlagOn(const CScriptBlock& block, std::string_view key) {
  // An absent value or exactly "0" counts as off; any other value, including the empty text,
  // counts as on.
  return block.Has(key) && block.GetString(key) != "0";
}

CVelmoraVariables& CVarTag::Variables() { return m_host.GetVariables(); }

void CVarTag::WriteArray(const std::string& name, const std::vector<std::string>& items) {
  CVelmoraVariables& variables = Variables();
  for (size_t i = 0; i < items.size(); ++i) {
    // Elements from a former, longer array that lie past the new size are left in place.
    variables.SetString(name + "." + std::to_string(i), items[i]);
  }
  variables.SetInt(name + ".size", static_cast<int32_t>(items.size()));
}

void CVarTag::VarExist(const CScriptBlock& block, const std::string& name) {
  const std::string& target = block.GetString("target");
  CVelmoraVariables& variables = Variables();
  bool exists = false;
  // With local on, only the top frame is searched, and having no frame means the variable is
  // absent. Otherwise the store's own Find and its scope rules decide.
  if (IsFlagOn(block, "local")) {
    CVelmoraVariables* frame = variables.GetTopFrame();
    exists = frame != nullptr && frame->Find(target) != nullptr;
  } else {
    exists = variables.Find(target) != nullptr;
  }
  variables.SetInt(name, exists ? 1 : 0);
}

void CVarTag::Delete(const CScriptBlock& /*block*/, const std::string& name) {
  Variables().Delete(name);
}

void CVarTag::Array(const CScriptBlock& /*block*/, const std::string& name) {
  // Only the count is reset; existing elements are kept.
  Variables().SetInt(name + ".size", 0);
}

void CVarTag::Random(const CScriptBlock& block, const std::string& name) {
  // One draw is the generator's next output reduced to 0-65535.
  const auto draw = static_cast<int32_t>(m_host.GetRandomGenerator()() % 65536);
  if (!block.Has("min") && !block.Has("max")) {
    Variables().SetInt(name, draw);
    return;
  }
  // A missing bound counts as 0; an empty range (max < min) writes nothing.
  const int64_t min = block.GetInt("min", 0);
  const int64_t max = block.GetInt("max", 0);
  const int64_t range = max - min + 1;
  if (range <= 0) return;
  // For example, min 3 and max 5 give a range of 3, and a draw of 40000 yields 40000 % 3 + 3 = 4.
  Variables().SetInt(name, static_cast<int32_t>(draw % range + min));
}

void CVarTag::Length(const CScriptBlock& block, const std::string& name) {
  const std::string& source = block.GetString("source");
  const std::string_view mode = ParameterOr(block, "mode", "0");
  // Mode "0", also used when mode is absent, gives the byte count capped at INT32_MAX. Mode "1"
  // counts characters. Any other mode writes nothing.
  if (mode == "0") {
    Variables().SetInt(name, static_cast<int32_t>(std::min<size_t>(
                                 source.size(), std::numeric_limits<int32_t>::max())));
  } else if (mode == "1") {
    Variables().SetInt(name, CountCharacters(source, m_host.GetScriptEncoding()));
  }
}

void CVarTag::Find(const CScriptBlock& block, const std::string& name) {
  const size_t at = block.GetString("source").find(block.GetString("string"));
  // The result is a byte offset, or -1 when the string is not found. An empty search string gives
  // 0.
  Variables().SetInt(name, at == std::string::npos ? -1 : static_cast<int32_t>(at));
}

void CVarTag::Substr(const CScriptBlock& block, const std::string& name) {
  const std::string& source = block.GetString("source");
  const int64_t position = block.GetInt("position");
  const int64_t length = block.GetInt("length");
  if (position < 0 || length < 0) {
    // Nothing is written to the variable on either error.
    m_host.ReportError(1, block, kNegativeSubstrMessage);
    return;
  }
  // The check counts bytes, whatever the mode.
  if (position + length > static_cast<int64_t>(source.size())) {
    m_host.ReportError(1, block, kSubstrBeyondEndMessage);
    return;
  }
  const std::string_view mode = ParameterOr(block, "mode", "0");
  const std::string_view text(source);
  if (mode == "0") {
    Variables().SetString(name,
                          text.substr(static_cast<size_t>(position), static_cast<size_t>(length)));
  } else if (mode == "1") {
    const int32_t encoding = m_host.GetScriptEncoding();
    // In mode 1, position and length count characters. The start offset is found from byte 0, and
    // the end offset from that start.
    const size_t begin = SkipCharacters(text, 0, position, encoding);
    const size_t end = SkipCharacters(text, begin, length, encoding);
    Variables().SetString(name, text.substr(begin, end - begin));
  }
}

void CVarTag::Implode(const CScriptBlock& block, const std::string& name) {
  if (!block.Has("source")) return;
  const std::string& source = block.GetString("source");
  const std::string_view delimiter = ParameterOr(block, "delimiter", ",");
  CVelmoraVariables& variables = Variables();
  // The clamp makes a negative size give the empty text and limits the work to kMaxImplodeCount
  // elements.
  const int32_t count = std::clamp(variables.GetInt(source + ".size"), 0, kMaxImplodeCount);
  std::string text;
  for (int32_t i = 0; i < count; ++i) {
    // The delimiter goes only between elements, so a, b and c give "a,b,c".
    if (i > 0) text.append(delimiter);
    // A missing element reads as the empty text.
    if (const CVariant* element = variables.Find(source + "." + std::to_string(i))) {
      text.append(element->GetString());
    }
  }
  variables.SetString(name, text);
}

void CVarTag::Explode(const CScriptBlock& block, const std::string& name) {
  if (!block.Has("source")) return;
  const std::string_view delimiter = ParameterOr(block, "delimiter", ",");
  // An empty delimiter would match everywhere without moving on.
  if (delimiter.empty()) return;
  // The escape set defaults to a backslash; an empty escape parameter turns escaping off. The
  // items are then written as an array under `name`.
  WriteArray(name, SplitList(block.GetString("source"), m_host.GetScriptEncoding(), delimiter,
                             ParameterOr(block, "escape", "\\")));
}

}  // namespace velmora
