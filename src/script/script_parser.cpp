/*
 * Scans a script held as a byte view from m_start to m_end with one cursor. Parse dispatches to
 * ParseTag, ParseLineCommand and ParseText, which read through ReadToken and ReadUntil and report
 * each construct through the virtual events. Tokens and text stay views of the script on a fast
 * path. They are copied into scratch strings or m_text only when an escape, blank or comment has
 * to be dropped, so event views last only until the next construct. m_line_start stays nonzero
 * while only tabs, carriage returns and line feeds have been passed on the current line.
 * ParseFragment saves this cursor state, parses another string and then restores it.
 */
#include "script/script_parser.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "storage/encoding.h"

namespace velmora {
namespace {

constexpr char kEscape = '\\';
constexpr TByteSet kTagNameDelimiters{" \n]"};
// '=' ends a key, so `a=1` splits without blanks, and ']' ends keys and values, so the closing
// bracket may follow directly.
constexpr TByteSet kKeyDelimiters{" \n=]"};
constexpr TByteSet kValueDelimiters{" \n]"};
// Inside quotes only the closing quote ends the value; blanks, brackets and line feeds (still
// counted) belong to it.
constexpr TByteSet kQuoteDelimiters{"\""};
constexpr TByteSet kCommandNameDelimiters{" \n"};
// Carriage return is a delimiter, so a CRLF line leaves no carriage return in its last argument.
constexpr TByteSet kArgumentDelimiters{",\r\n"};

// Bytes that end a run of plain bytes in ReadUntil, and in ReadToken: the
// escape byte and the line feed (counted) always; in a token also the bytes
// that may start a skipped blank or comment.
constexpr TByteSet kUntilStops{"\\\n"};
// '/' stops a token only as a possible comment start; Read asks SkipBlanks and copies the '/' as
// an ordinary byte when no comment follows.
constexpr TByteSet kTokenStops{"\\\n\t\r/;"};

bool IsAsciiLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

CScriptParser::CScriptParser(int32_t encoding) : m_encoding(encoding) {
  // Parse starts a tag at any byte with a nonzero entry here, so '[' opens tags.
  m_closing_brackets['['] = ']';
  SetEncoding(encoding);
}

void CScriptParser::SetEncoding(int32_t encoding) {
  m_encoding = encoding;
  // Rebuilt on every change, so lead bytes of an earlier encoding are not left marked special.
  m_text_special = TByteSet("@[\n\t\r/;\\");
  for (int c = 0; c < 256; ++c) {
    m_char_length[c] =
        static_cast<uint8_t>(CharacterLength(encoding, static_cast<unsigned char>(c)));
    // Each lead byte joins m_text_special, so ParseText's bulk copy stops there and steps over the
    // character whole instead of seeing a trail byte as '@', '[' or a backslash.
    if (m_char_length[c] > 1) m_text_special.Set(static_cast<unsigned char>(c), true);
  }
}

void CScriptParser::SetText(std::string_view text) {
  const void* zero = std::memchr(text.data(), 0, text.size());
  m_start = text.data();
  m_cursor = m_start;
  // A zero byte ends the text early: for "ab\0cd" m_end is set after "ab", and the rest is never
  // scanned.
  m_end = zero ? static_cast<const char*>(zero) : text.data() + text.size();
  m_line = 1;
  // Starting at 1 lets a line command or blank line be recognised on the very first line.
  m_line_start = 1;
  m_construct_line = 1;
  m_text_run = m_start;
}

size_t CScriptParser::CharLength(const char* at) const {
  const size_t length = m_char_length[static_cast<unsigned char>(*at)];
  // Clamped to the bytes left, so a lead byte at the very end never yields a length running past
  // m_end.
  return std::min(length, static_cast<size_t>(m_end - at));
}

void CScriptParser::Advance(size_t count) {
  count = std::min(count, static_cast<size_t>(m_end - m_cursor));
  const char* stop = m_cursor + count;
  // Set from the last byte consumed: after moving over "x\n" the cursor counts as being at a line
  // head, after "\nx" it does not.
  if (count != 0) m_line_start = stop[-1] == '\n' ? 1 : 0;
  m_line += static_cast<int32_t>(std::count(m_cursor, stop, '\n'));
  m_cursor = stop;
}

void CScriptParser::TakeCharacter(std::string& out) {
  const size_t length = CharLength(m_cursor);
  // A line feed copied into a token, as inside quotes, still counts as a line.
  if (length == 1 && *m_cursor == '\n') {
    ++m_line;
    ++m_line_start;
  } else {
    m_line_start = 0;
  }
  out.append(m_cursor, length);
  m_cursor += length;
}

void CScriptParser::TakeEscaped(std::string& out) {
  ++m_cursor;  // the escape byte itself is dropped
  m_line_start = 0;
  // An escape as the very last byte appends nothing.
  if (m_cursor < m_end) TakeCharacter(out);
}

std::string_view CScriptParser::GetTextRunSource() const {
  // Inside a fragment m_text_run still points into the outer text until the fragment's own text
  // run begins; such a pointer yields an empty view.
  if (m_text_run < m_start || m_text_run > m_end) return {};
  return {m_text_run, static_cast<size_t>(m_end - m_text_run)};
}

bool CScriptParser::SkipBlanks(bool spaces, bool newlines) {
  const char* const begin = m_cursor;
  while (m_cursor < m_end) {
    const char c = *m_cursor;
    // Tabs and carriage returns leave m_line_start as it is, so a line holding only tabs still
    // counts as blank.
    if (c == '\t' || c == '\r') {
      ++m_cursor;
    } else if (c == ' ' && spaces) {
      ++m_cursor;
      m_line_start = 0;
    } else if (c == '\n' && newlines) {
      ++m_cursor;
      ++m_line;
      ++m_line_start;
    } else if (c == ';' || (c == '/' && m_end - m_cursor >= 2 && m_cursor[1] == '/')) {
      const void* feed = std::memchr(m_cursor, '\n', static_cast<size_t>(m_end - m_cursor));
      m_cursor = feed ? static_cast<const char*>(feed) : m_end;
      m_line_start = 0;
    } else if (c == '/' && m_end - m_cursor >= 2 && m_cursor[1] == '*') {
      const std::string_view rest(m_cursor + 2, static_cast<size_t>(m_end - m_cursor - 2));
      const size_t close = rest.find("*/");
      // An unclosed block comment swallows the rest of the text.
      const char* stop = close == std::string_view::npos ? m_end : rest.data() + close + 2;
      m_line += static_cast<int32_t>(std::count(m_cursor, stop, '\n'));
      m_cursor = stop;
      m_line_start = 0;
    } else {
      break;
    }
  }
  return m_cursor != begin;
}

const char* CScriptParser::ScanPlain(const TByteSet& delimiters, const TByteSet& stops) const {
  // Multi-byte characters are stepped over whole, so a trail byte is never
  // taken for a delimiter.
  const char* at = m_cursor;
  while (at < m_end) {
    const auto c = static_cast<unsigned char>(*at);
    const size_t length = m_char_length[c];
    if (length > 1) {
      at += std::min(length, static_cast<size_t>(m_end - at));
    } else if (delimiters.Has(c) || stops.Has(c)) {
      break;
    } else {
      ++at;
    }
  }
  return at;
}

std::string& CScriptParser::Scratch() {
  // Strings are reused by index and keep their capacity; the deque grows only when one construct
  // needs more tokens than any before.
  if (m_scratch_used == m_scratch.size()) m_scratch.emplace_back();
  std::string& out = m_scratch[m_scratch_used++];
  out.clear();
  return out;
}

std::string_view CScriptParser::PositionName(int32_t position) {
  std::string& name = Scratch();
  // Positional parameters are keyed "0", "1", and so on, in the order they appear.
  name = std::to_string(position);
  return name;
}

std::string_view CScriptParser::Read(const TByteSet& delimiters, bool token) {
  const TByteSet& stops = token ? kTokenStops : kUntilStops;
  const char* const begin = m_cursor;
  // Most tokens are one plain run of the script ending at a delimiter, the
  // end, or (in a token) a blank or comment: a view of the script.
  const char* const plain = ScanPlain(delimiters, stops);
  if (plain != m_cursor) {
    m_cursor = plain;
    m_line_start = 0;
  }
  const std::string_view run(begin, static_cast<size_t>(m_cursor - begin));
  if (m_cursor >= m_end) return run;
  const unsigned char first = static_cast<unsigned char>(*m_cursor);
  if (delimiters.Has(first)) return run;
  // A blank or comment ends the token: SkipBlanks consumes it and the plain run is returned
  // unchanged; a '/' starting no comment skips nothing and falls through.
  if (token && (first == '\t' || first == '\r' || first == '/' || first == ';') &&
      SkipBlanks(false, false)) {
    return run;
  }
  // Otherwise the token is gathered in scratch space, escapes dropped.
  std::string& out = Scratch();
  out.assign(run);
  while (m_cursor < m_end) {
    const char* const next = ScanPlain(delimiters, stops);
    if (next != m_cursor) {
      out.append(m_cursor, next);
      m_cursor = next;
      m_line_start = 0;
      if (m_cursor >= m_end) break;
    }
    const unsigned char c = static_cast<unsigned char>(*m_cursor);
    if (c == kEscape) {
      TakeEscaped(out);
      continue;
    }
    if (delimiters.Has(c)) break;
    if (token && (c == '\t' || c == '\r' || c == '/' || c == ';') && SkipBlanks(false, false)) {
      break;
    }
    // Reached for a line feed that is not a delimiter or a '/' that starts no comment;
    // TakeCharacter copies it and counts the line.
    TakeCharacter(out);
  }
  return out;
}

std::string_view CScriptParser::ReadUntil(const TByteSet& delimiters) {
  return Read(delimiters, false);
}

std::string_view CScriptParser::ReadToken(const TByteSet& delimiters) {
  return Read(delimiters, true);
}

void CScriptParser::Parse() {
  // The order of the tests sets precedence: an immediate character anywhere, then an opening
  // bracket, then a line feed; a line command character or a letter counts only at a line head,
  // and anything else starts a text run.
  while (m_cursor < m_end) {
    SkipBlanks(false, false);
    if (m_cursor >= m_end) break;
    const unsigned char c = static_cast<unsigned char>(*m_cursor);
    if (m_immediate.Has(c)) {
      m_construct_line = m_line;
      // The event runs before the cursor passes the character, so GetRemaining inside it still
      // begins there.
      OnImmediateChar(static_cast<char>(c));
      ++m_cursor;
      m_line_start = 0;
    } else if (m_closing_brackets[c] != 0) {
      m_construct_line = m_line;
      ++m_cursor;
      m_line_start = 0;
      ParseTag(static_cast<char>(c));
    } else if (c == '\n') {
      // Only a line feed met at a line head is a blank line: "\n\n" at the start reports two.
      if (m_line_start != 0) OnBlankLine();
      ++m_cursor;
      ++m_line;
      ++m_line_start;
    } else if (c != kEscape && m_line_start != 0 && m_line_commands.Has(c)) {
      m_construct_line = m_line;
      ++m_cursor;
      m_line_start = 0;
      ParseLineCommand(static_cast<char>(c));
    } else if (c != kEscape && m_line_start != 0 && m_letters_start_line_tags &&
               (IsAsciiLetter(c) || c == '&')) {
      m_construct_line = m_line;
      // Nothing is consumed: the first letter (or '&', so preprocessor names work too) begins the
      // line tag's name.
      ParseLineCommand(0);
    } else {
      ParseText();
    }
  }
}

void CScriptParser::ParseFragment(std::string_view text) {
  // A fragment started inside a fragment is dropped, so an auto-inserted command cannot trigger
  // auto-insertion recursively.
  if (m_in_fragment) return;
  // The caller's string may change while the fragment runs (a preprocessor
  // tag inside it), so parse a private copy.
  const std::string fragment(text);
  // All cursor state is saved; m_line is restored as well, so line feeds inside the fragment do
  // not shift the outer line count.
  const char* const start = m_start;
  const char* const cursor = m_cursor;
  const char* const end = m_end;
  const char* const text_run = m_text_run;
  const int32_t line = m_line;
  const int32_t line_start = m_line_start;
  const int32_t construct_line = m_construct_line;
  m_start = fragment.data();
  m_cursor = m_start;
  m_end = m_start + fragment.size();
  m_line_start = 1;
  // Blocks made inside report the line where the fragment was inserted, through GetLine and
  // GetConstructLine.
  m_fragment_line = line;
  m_in_fragment = true;
  Parse();
  m_in_fragment = false;
  m_start = start;
  m_cursor = cursor;
  m_end = end;
  m_text_run = text_run;
  m_line = line;
  m_line_start = line_start;
  m_construct_line = construct_line;
}

namespace {

// Orders a tag's parameters by key, keeping only the last of a repeated key;
// the order of equal keys is kept until then. Returns the count kept.
size_t SortParameters(std::vector<TTagParameter>& pairs) {
  const auto by_key = [](const TTagParameter& a, const TTagParameter& b) { return a.key < b.key; };
  // The insertion sort, like std::stable_sort, keeps equal keys in reading order, which the pass
  // below needs to keep the last one.
  if (pairs.size() <= 16) {
    for (size_t i = 1; i < pairs.size(); ++i) {
      const TTagParameter item = pairs[i];
      size_t at = i;
      for (; at > 0 && by_key(item, pairs[at - 1]); --at) pairs[at] = pairs[at - 1];
      pairs[at] = item;
    }
  } else {
    std::stable_sort(pairs.begin(), pairs.end(), by_key);
  }
  size_t kept = 0;
  // Example: keys b, a, b=2 sort to a, b, b=2; the first b is followed by an equal key and
  // skipped, leaving a and b=2, so 2 is returned and the vector's tail is ignored.
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (i + 1 < pairs.size() && pairs[i + 1].key == pairs[i].key) continue;
    pairs[kept++] = pairs[i];
  }
  return kept;
}

}  // namespace

void CScriptParser::ParseTag(char open) {
  const char close = m_closing_brackets[static_cast<unsigned char>(open)];
  // Scratch is reset per tag, so views from the previous construct are invalid from here.
  ResetScratch();
  SkipBlanks(true, false);
  const std::string_view name = ReadToken(kTagNameDelimiters);
  // `[name]` is reported with no parameters; `[]`, with an empty name, reports nothing.
  if (m_cursor < m_end && *m_cursor == close) {
    ++m_cursor;
    m_line_start = 0;
    if (!name.empty()) OnTag(open, close, name, {});
    return;
  }
  std::vector<TTagParameter>& pairs = m_pairs;
  pairs.clear();
  int32_t position = 0;
  // From here on line feeds are blanks, so a tag may span several lines.
  SkipBlanks(true, true);
  while (m_cursor < m_end) {
    if (*m_cursor == close) {
      ++m_cursor;
      m_line_start = 0;
      const size_t count = SortParameters(pairs);
      OnTag(open, close, name, std::span<const TTagParameter>(pairs.data(), count));
      return;
    }
    const char* const before = m_cursor;
    const std::string_view key = ReadToken(kKeyDelimiters);
    SkipBlanks(true, true);
    if (m_cursor < m_end && *m_cursor == '=') {
      ++m_cursor;
      m_line_start = 0;
      SkipBlanks(true, true);
      std::string_view value;
      if (m_cursor < m_end && *m_cursor == '"') {
        ++m_cursor;
        value = ReadUntil(kQuoteDelimiters);
        if (m_cursor < m_end) ++m_cursor;  // the closing quotation mark
      } else {
        value = ReadToken(kValueDelimiters);
      }
      // An empty key, as in `=x`, has its value read and dropped.
      if (!key.empty()) pairs.push_back({key, value});
    } else if (!key.empty()) {
      // Example: `[t a b=1 c]` gives (0,a), (b,1), (1,c), reported sorted as 0=a, 1=c, b=1.
      pairs.push_back({PositionName(position++), key});
    } else if (m_cursor == before) {
      ++m_cursor;  // never stand still on a byte no rule takes
    }
    SkipBlanks(true, true);
  }
  // The text ended before the closing bracket: no tag.
}

void CScriptParser::ParseLineCommand(char prefix) {
  ResetScratch();
  std::vector<std::string_view>& arguments = m_arguments;
  arguments.clear();
  SkipBlanks(true, false);
  const std::string_view name = ReadToken(kCommandNameDelimiters);
  // A name alone on its line: the line feed is consumed here, so Parse meets the next line at its
  // head.
  if (m_cursor < m_end && *m_cursor == '\n') {
    ++m_cursor;
    ++m_line;
    ++m_line_start;
  } else {
    SkipBlanks(true, false);
    // Trailing blanks alone are no argument.
    if (m_cursor < m_end && *m_cursor != '\n') {
      while (true) {
        // ReadUntil treats neither ';' nor '//' as a comment, so they stay inside an argument.
        arguments.push_back(ReadUntil(kArgumentDelimiters));
        if (m_cursor < m_end && *m_cursor == ',') {
          ++m_cursor;
          continue;
        }
        break;
      }
    }
    // Only one byte is taken, so a CRLF ending leaves its line feed for Parse.
    if (m_cursor < m_end && (*m_cursor == '\r' || *m_cursor == '\n')) {
      if (*m_cursor == '\n') {
        ++m_line;
        ++m_line_start;
      }
      ++m_cursor;
    }
  }
  // A lone prefix character on its line has an empty name and reports nothing.
  if (!name.empty()) OnLineCommand(prefix, name, arguments);
}

void CScriptParser::ParseText() {
  // OnLineHead runs before this run's state is set, so a fragment it parses cannot disturb span or
  // m_text.
  if (m_line_start != 0) OnLineHead();
  m_construct_line = m_line;
  m_text_run = m_cursor;
  // The run is a view of the script until a byte has to be dropped (an
  // escape, a blank, a comment); from then on it is gathered in m_text.
  const char* span = m_cursor;
  bool gathered = false;
  const auto gather = [&](const char* upto) {
    if (!gathered) m_text.clear();
    gathered = true;
    m_text.append(span, upto);
  };
  const auto text = [&]() -> std::string_view {
    if (!gathered) return {span, static_cast<size_t>(m_cursor - span)};
    m_text.append(span, m_cursor);
    return m_text;
  };
  std::string_view last;
  while (m_cursor < m_end) {
    const char* const plain = m_cursor;
    while (m_cursor < m_end && !m_text_special.Has(static_cast<unsigned char>(*m_cursor))) {
      ++m_cursor;
    }
    if (m_cursor != plain) {
      // `last` follows the final character of the line's text for OnLineEnd, including an escaped
      // one but not skipped tabs, carriage returns or comments.
      last = std::string_view(m_cursor - 1, 1);
      m_line_start = 0;
      if (m_cursor >= m_end) break;
    }
    const char c = *m_cursor;
    const size_t length = CharLength(m_cursor);
    if (length > 1) {
      last = std::string_view(m_cursor, length);
      m_cursor += length;
      m_line_start = 0;
    } else if (c == '@' || c == '[') {
      OnText(text());
      return;
    } else if (c == '\n') {
      // OnText comes first: a fragment run from OnLineEnd may parse text into m_text itself, which
      // this run no longer needs by then.
      OnText(text());
      OnLineEnd(last);
      ++m_cursor;
      ++m_line;
      ++m_line_start;
      return;
    } else if (c == kEscape) {
      gather(m_cursor);
      ++m_cursor;
      span = m_cursor;
      m_line_start = 0;
      if (m_cursor < m_end) {
        // The next character is taken literally, a line feed too.
        const size_t literal = CharLength(m_cursor);
        last = std::string_view(m_cursor, literal);
        // An escaped line feed joins the text and is counted as a line but does not end the run.
        if (literal == 1 && *m_cursor == '\n') {
          ++m_line;
          ++m_line_start;
        }
        m_cursor += literal;
      }
    } else {
      const char* const at = m_cursor;
      // Tabs, carriage returns and comments inside a run are dropped: "ab\tcd" is gathered as
      // "abcd".
      if (SkipBlanks(false, false)) {
        gather(at);
        span = m_cursor;
      } else {
        last = std::string_view(m_cursor, 1);  // a "/" that does not start a comment
        ++m_cursor;
        m_line_start = 0;
      }
    }
  }
  // The text ended without a line feed: the run is reported, with no OnLineEnd.
  OnText(text());
}

}  // namespace velmora
