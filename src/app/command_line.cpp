#include "app/command_line.h"

namespace velmora {

namespace {

class CCommandLineReader {
 public:
  explicit CCommandLineReader(std::string_view text) : m_text(text) {}

  bool AtEnd() const { return m_pos >= m_text.size(); }
  char Peek() const { return m_text[m_pos]; }
  void Advance() { ++m_pos; }

  void SkipSpaces() {
    while (!AtEnd() && Peek() == ' ') ++m_pos;
  }

  // Up to the next space or the end.
  std::string ReadWord() {
    const size_t start = m_pos;
    while (!AtEnd() && Peek() != ' ') ++m_pos;
    return std::string(m_text.substr(start, m_pos - start));
  }

  // A quoted value ends at the next same mark (an unclosed one at the end),
  // any other at the next space; spaces after it are skipped.
  std::string ReadValue() {
    std::string value;
    if (Peek() == '"' || Peek() == '\'') {
      const char mark = Peek();
      ++m_pos;
      const size_t end = m_text.find(mark, m_pos);
      const size_t stop = end == std::string_view::npos ? m_text.size() : end;
      value = std::string(m_text.substr(m_pos, stop - m_pos));
      m_pos = end == std::string_view::npos ? stop : stop + 1;
    } else {
      value = ReadWord();
    }
    SkipSpaces();
    return value;
  }

 private:
  std::string_view m_text;
  size_t m_pos = 0;
};

bool IsOptionMark(char c) { return c == '/' || c == '-'; }

}  // namespace

CDynamicVariables::Map ParseCommandLine(std::string_view commandLine) {
  CDynamicVariables::Map arguments;
  CCommandLineReader reader(commandLine);
  int positional = 0;
  reader.SkipSpaces();
  while (!reader.AtEnd()) {
    if (IsOptionMark(reader.Peek())) {
      reader.Advance();
      std::string name = reader.ReadWord();
      reader.SkipSpaces();
      std::string value;
      if (!reader.AtEnd() && !IsOptionMark(reader.Peek())) value = reader.ReadValue();
      arguments.insert_or_assign(std::move(name), std::move(value));
    } else {
      std::string value = reader.ReadValue();
      arguments.insert_or_assign(std::to_string(positional++), std::move(value));
    }
  }
  return arguments;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& argument : arguments) {
    if (!line.empty()) line += ' ';
    const bool plain = !argument.empty() && argument.find(' ') == std::string::npos &&
                       argument.front() != '"' && argument.front() != '\'';
    if (plain) {
      line += argument;
      continue;
    }
    // A value holding both marks cannot be written whole; it is cut at the
    // first double quotation mark, as the grammar reads it.
    const char mark = argument.find('"') == std::string::npos    ? '"'
                      : argument.find('\'') == std::string::npos ? '\''
                                                                 : '"';
    line += mark;
    line += argument;
    line += mark;
  }
  return line;
}

}  // namespace velmora
