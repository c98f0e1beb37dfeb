/*
 * Parses ini text byte by byte with a five-state machine: line start, section header, key, value
 * and comment. Pairs are gathered in a local map and moved into the section map by Store when a
 * new header begins and at the end, so each pair belongs to the section whose header was last
 * read. Multi-byte characters are consumed whole, so their trail bytes never act as syntax.
 * Lookups all go through Find.
 */
#include "storage/ini.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "storage/encoding.h"

namespace velmora {
namespace {

enum class State { kLineStart, kSection, kKey, kValue, kComment };

bool IsTrimmed(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' '; }

std::string Trim(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && IsTrimmed(text[begin])) ++begin;
  while (end > begin && IsTrimmed(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

// The C library's decimal reading, saturated to the 32-bit range.
int32_t ToInt(const std::string& value) {
  errno = 0;
  const long result = std::strtol(value.c_str(), nullptr, 10);
  // strtol saturates at the long range and the clamp narrows that to 32 bits, so "99999999999"
  // gives INT32_MAX instead of wrapping; text that does not begin with a number gives 0.
  return static_cast<int32_t>(std::clamp<long>(result, INT32_MIN, INT32_MAX));
}

}  // namespace

CIni::CIni(int32_t encoding) : m_encoding(encoding) {}

void CIni::Store(const std::string& section, Keys& keys) {
  // operator[] creates the section when absent, so a header without keys, and the empty-named
  // section before the first header, still make HasSection true.
  Keys& target = m_sections[section];
  for (auto& [key, value] : keys) target[key] = std::move(value);
  // The moved-from values are dropped so the next section starts with no pairs.
  keys.clear();
}

void CIni::Parse(std::string_view text) {
  State state = State::kLineStart;
  std::string section;
  std::string key;
  std::string value;
  Keys keys;
  const size_t size = text.size();
  size_t i = 0;
  // Length of the character at `at`, never past the end of the text.
  auto char_length = [&](size_t at) {
    const size_t length =
        static_cast<size_t>(CharacterLength(m_encoding, static_cast<unsigned char>(text[at])));
    // A lead byte at the end of the text without its trail byte is cut to the bytes left, so i
    // lands exactly on the size.
    return std::min(length, size - at);
  };
  auto store_pair = [&] {
    // Key and value are trimmed of spaces, tabs and line ends: "  a = b " stores "a" with "b". A
    // line such as "=x" stores the empty key.
    keys[Trim(key)] = Trim(value);
    key.clear();
    value.clear();
  };
  while (i < size) {
    const char c = text[i];
    const size_t length = char_length(i);
    if (length > 1) {
      // A multi-byte character is one unit: copied whole into the current
      // token, or skipped whole inside a comment.
      const std::string_view unit = text.substr(i, length);
      switch (state) {
        case State::kLineStart:
          key.clear();
          state = State::kKey;
          continue;  // the character begins the key: read it again as one
        case State::kSection:
          section.append(unit);
          break;
        case State::kKey:
          key.append(unit);
          break;
        case State::kValue:
          value.append(unit);
          break;
        case State::kComment:
          break;
      }
      i += length;
      continue;
    }
    ++i;
    switch (state) {
      case State::kLineStart:
        if (c == '\t' || c == '\n' || c == '\r' || c == ' ') break;
        if (c == ';') {
          state = State::kComment;
        } else if (c == '[') {
          // The pairs read so far go under the previous section before its name is cleared for the
          // new header.
          Store(section, keys);
          section.clear();
          state = State::kSection;
        } else {
          // The byte begins a key: read it again in the key state, so that
          // "=" or an escape there keep their meaning.
          key.clear();
          state = State::kKey;
          --i;
        }
        break;
      case State::kSection:
      case State::kKey: {
        std::string& token = state == State::kSection ? section : key;
        // After "]" the line returns to line-start state, so "[a] x=1" reads x as a key of section
        // a.
        if ((state == State::kSection && c == ']') || (state == State::kKey && c == '=')) {
          state = state == State::kSection ? State::kLineStart : State::kValue;
        } else if (c == '\r') {
          // skipped
        } else if (c == '\\') {
          // A backslash takes the next character literally, whole when multi-byte, so a\=b is the
          // key "a=b"; a backslash at the very end of the text is dropped.
          if (i < size) {
            const size_t literal = char_length(i);
            token.append(text.substr(i, literal));
            i += literal;
          }
        } else {
          token.push_back(c);
        }
        break;
      }
      case State::kValue:
        // A value runs to the line end: ";", "=" and "[" inside it are kept, and carriage returns
        // are dropped.
        if (c == '\n') {
          store_pair();
          state = State::kLineStart;
        } else if (c != '\r') {
          value.push_back(c);
        }
        break;
      case State::kComment:
        if (c == '\n') state = State::kLineStart;
        break;
    }
  }
  // Text that ends without a newline still stores its last pair; a key without "=" is stored with
  // an empty value.
  if (state == State::kKey || state == State::kValue) store_pair();
  Store(section, keys);
}

const std::string* CIni::Find(std::string_view section, std::string_view key) const {
  // The transparent comparator lets a string_view find a key without building a std::string.
  const auto found_section = m_sections.find(section);
  if (found_section == m_sections.end()) return nullptr;
  const auto found_key = found_section->second.find(key);
  return found_key == found_section->second.end() ? nullptr : &found_key->second;
}

bool CIni::HasSection(std::string_view section) const {
  return m_sections.find(section) != m_sections.end();
}

std::string CIni::GetString(std::string_view section, std::string_view key) const {
  const std::string* value = Find(section, key);
  return value ? *value : std::string();
}

std::string CIni::GetString(std::string_view section, std::string_view key,
                            std::string_view fallback) const {
  const std::string* value = Find(section, key);
  return value ? *value : std::string(fallback);
}

int32_t CIni::GetInt(std::string_view section, std::string_view key, int32_t fallback) const {
  const std::string* value = Find(section, key);
  // An empty value counts as absent, so "n=" gives the fallback rather than 0.
  return value && !value->empty() ? ToInt(*value) : fallback;
}

bool CIni::GetBool(std::string_view section, std::string_view key, bool fallback) const {
  const std::string* value = Find(section, key);
  // Any non-zero number is true; "yes" reads as 0 and so gives false, not the fallback.
  return value && !value->empty() ? ToInt(*value) != 0 : fallback;
}

}  // namespace velmora
