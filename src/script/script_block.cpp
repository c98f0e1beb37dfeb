/*
 * Implements the block's accessors on top of CParameterMap, reading numbers with the C library and
 * turning absent keys into an empty string, 0 or a caller's fallback. Serialization writes the
 * line, name and parameters under fixed keys, and on reading it turns older-layout text blocks
 * into print blocks. The debug source stays null unless a non-empty source is set, and copies
 * duplicate it rather than share it.
 */
#include "script/script_block.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

#include "storage/serializer.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// Returned by reference for absent keys, so callers always get a string that lives as long as the
// program.
const std::string kEmpty;

int32_t ToInt(const std::string& value) { return ParseScriptInt(value); }

}  // namespace

int32_t ParseScriptInt(const std::string& value) {
  // strtol may return a long wider than 32 bits; clamping maps "99999999999" to INT32_MAX instead
  // of wrapping. A string with no digits gives 0.
  const long result = std::strtol(value.c_str(), nullptr, 10);
  return static_cast<int32_t>(std::clamp<long>(result, INT32_MIN, INT32_MAX));
}

CScriptBlock::CScriptBlock(std::string name) : m_name(std::move(name)) {}

CScriptBlock::CScriptBlock(std::string name, int32_t line)
    : m_name(std::move(name)), m_line(line) {}

CScriptBlock::CScriptBlock(std::string name, std::string key, std::string value, int32_t line)
    : m_name(std::move(name)), m_line(line) {
  m_parameters.emplace(std::move(key), std::move(value));
}

CScriptBlock::CScriptBlock(std::string name, Parameters parameters, int32_t line)
    : m_name(std::move(name)), m_parameters(std::move(parameters)), m_line(line) {}

bool CScriptBlock::Has(std::string_view key) const {
  return m_parameters.find(key) != m_parameters.end();
}

const std::string& CScriptBlock::GetString(std::string_view key) const {
  const auto found = m_parameters.find(key);
  return found == m_parameters.end() ? kEmpty : found->second;
}

void CScriptBlock::SetString(std::string_view key, std::string value) {
  const auto found = m_parameters.find(key);
  if (found != m_parameters.end()) {
    found->second = std::move(value);
  } else {
    m_parameters.emplace(std::string(key), std::move(value));
  }
}

void CScriptBlock::Erase(std::string_view key) {
  const auto found = m_parameters.find(key);
  if (found != m_parameters.end()) m_parameters.erase(found);
}

int32_t CScriptBlock::GetInt(std::string_view key) const { return ToInt(GetString(key)); }

int32_t CScriptBlock::GetInt(std::string_view key, int32_t fallback) const {
  const auto found = m_parameters.find(key);
  // The fallback applies only when the key is absent: a present empty value reads as 0.
  return found == m_parameters.end() ? fallback : ToInt(found->second);
}

double CScriptBlock::GetReal(std::string_view key) const {
  return std::strtod(GetString(key).c_str(), nullptr);
}

bool CScriptBlock::GetBool(std::string_view key) const { return GetInt(key) != 0; }

bool CScriptBlock::GetBool(std::string_view key, bool fallback) const {
  const auto found = m_parameters.find(key);
  return found == m_parameters.end() ? fallback : ToInt(found->second) != 0;
}

namespace {
constexpr uint32_t kKindKey = 1;
constexpr uint32_t kLineKey = 2;
constexpr uint32_t kNameKey = 3;
constexpr int32_t kLegacyTextKind = 0;
}  // namespace

void CScriptBlock::Serialize(CSerializer& serializer) const {
  serializer.WriteInt32(kLineKey, m_line);
  serializer.WriteString(kNameKey, m_name);
  // The source is not written, so a block read back has none and compares unequal to one that had
  // a source.
  serializer.WriteTextMap(0, m_parameters);
}

void CScriptBlock::Deserialize(CSerializer& serializer) {
  serializer.ReadInt32(kLineKey, m_line);
  // The parameters follow the name directly, so they are read only when the
  // name was found.
  if (serializer.ReadString(kNameKey, m_name)) serializer.ReadTextMap(0, m_parameters);
  int32_t kind = -1;
  if (serializer.ReadInt32(kKindKey, kind) && kind == kLegacyTextKind) {
    // The legacy text moves from the name into "data", overwriting any such parameter read above,
    // and only then is the name replaced with "print".
    m_parameters.insert_or_assign(std::string(kDataParameter), std::move(m_name));
    m_name = std::string(kPrintTag);
  }
}

bool CScriptBlock::operator==(const CScriptBlock& other) const {
  return m_name == other.m_name && m_line == other.m_line && m_parameters == other.m_parameters &&
         GetSource() == other.GetSource();
}

std::string CScriptBlock::ToString() const {
  std::string text = "[";
  text += m_name;
  for (const auto& [key, value] : m_parameters) {
    text += ' ';
    text += key;
    text += "=\"";
    text += value;
    text += '"';
  }
  text += ']';
  return text;
}

std::string CScriptBlock::ToCommaString(int32_t encoding) const {
  std::string text = m_name;
  for (const auto& [key, value] : m_parameters) {
    text += ',';
    text += key;
    text += ',';
    for (size_t i = 0; i < value.size();) {
      // Advances by whole characters of `encoding`, clamped to the bytes left so that a cut-off
      // last character cannot read past the value.
      const size_t length = std::min<size_t>(
          CharacterLength(encoding, static_cast<unsigned char>(value[i])), value.size() - i);
      // Only a single-byte comma is escaped: "a,b" becomes "a\,b", while a comma byte inside a
      // multi-byte character is copied as is. Names are never escaped.
      if (length == 1 && value[i] == ',') text += '\\';
      text.append(value, i, length);
      i += length;
    }
  }
  return text;
}

CScriptBlock::CScriptBlock(const CScriptBlock& other)
    : ISerializable(other),
      m_name(other.m_name),
      m_parameters(other.m_parameters),
      m_line(other.m_line),
      m_source(other.m_source ? std::make_unique<std::string>(*other.m_source) : nullptr) {}

CScriptBlock& CScriptBlock::operator=(const CScriptBlock& other) {
  if (this == &other) return *this;
  m_name = other.m_name;
  m_parameters = other.m_parameters;
  m_line = other.m_line;
  m_source = other.m_source ? std::make_unique<std::string>(*other.m_source) : nullptr;
  return *this;
}

const std::string& CScriptBlock::GetSource() const {
  static const std::string kNone;
  return m_source ? *m_source : kNone;
}

void CScriptBlock::SetSource(std::string source) {
  // An empty source frees the string, so an absent source and an empty one read the same through
  // GetSource.
  if (source.empty()) {
    m_source.reset();
  } else {
    m_source = std::make_unique<std::string>(std::move(source));
  }
}

}  // namespace velmora
