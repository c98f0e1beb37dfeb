#pragma once
// CScriptParser: the lexical framework of scenario scripts. It scans bytes in
// the script encoding (multi-byte characters always taken whole), recognises
// tags, text runs, line commands, immediate characters, comments and escapes,
// and reports them through virtual events. It knows nothing of what the
// constructs mean; CVelmoraParser decides that.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "script/script_block.h"

namespace velmora {

// A set of single bytes, used for delimiters and character classes.
struct TByteSet {
  constexpr TByteSet() = default;
  constexpr explicit TByteSet(std::string_view bytes) {
    for (const char c : bytes) m_bits[static_cast<unsigned char>(c)] = true;
  }
  constexpr bool Has(unsigned char c) const { return m_bits[c]; }
  constexpr void Set(unsigned char c, bool on) { m_bits[c] = on; }

  std::array<bool, 256> m_bits{};
};

class CScriptParser {
 public:
  explicit CScriptParser(int32_t encoding);
  virtual ~CScriptParser() = default;
  CScriptParser(const CScriptParser&) = delete;
  CScriptParser& operator=(const CScriptParser&) = delete;

  // The text runs up to its first zero byte or the end of the view; the view
  // must stay alive while parsing. Resets the line to 1.
  virtual void SetText(std::string_view text);
  virtual int32_t GetEncoding() const { return m_encoding; }
  virtual void SetEncoding(int32_t encoding);
  // Scans the whole text set with SetText.
  virtual void Parse();
  // Parses `text` in the middle of a parse (auto-inserted commands) and then
  // resumes where it was; does nothing while a fragment is being parsed.
  void ParseFragment(std::string_view text);

  // The current line; inside a fragment, the line where it was inserted.
  int32_t GetLine() const { return m_in_fragment ? m_fragment_line : m_line; }

 protected:
  virtual void OnImmediateChar(char /*c*/) {}
  // `prefix` is 0 for a line tag started by a letter.
  virtual void OnLineCommand(char /*prefix*/, std::string /*name*/,
                             std::vector<std::string> /*arguments*/) {}
  virtual void OnTag(char /*open*/, char /*close*/, std::string /*name*/,
                     CScriptBlock::Parameters /*parameters*/) {}
  virtual void OnLineHead() {}
  virtual void OnText(std::string /*text*/) {}
  // `last` is the last character of the line's text (empty when none).
  virtual void OnLineEnd(std::string_view /*last*/) {}
  virtual void OnBlankLine() {}

  // An empty parameter map for the next tag (the derived parser gives one
  // whose storage comes from its script's arena).
  virtual CScriptBlock::Parameters NewParameters() { return {}; }

  virtual void ParseLineCommand(char prefix);
  virtual void ParseTag(char open);
  virtual void ParseText();
  // Skips tabs and carriage returns, spaces and line feeds when asked, and
  // comments; true when anything was skipped.
  virtual bool SkipBlanks(bool spaces, bool newlines);
  // Reads up to a delimiter or the end; a backslash takes the next character
  // literally.
  virtual void ReadUntil(const TByteSet& delimiters, std::string& out);
  // As ReadUntil, but a tab, carriage return or comment also ends the token.
  virtual void ReadToken(const TByteSet& delimiters, std::string& out);

  void SetLineCommandChar(char c, bool on) {
    m_line_commands.Set(static_cast<unsigned char>(c), on);
  }
  void ClearLineCommandChars() { m_line_commands = TByteSet(); }
  void SetLettersStartLineTags(bool on) { m_letters_start_line_tags = on; }
  bool IsParsingFragment() const { return m_in_fragment; }
  // The line where the construct being reported began.
  int32_t GetConstructLine() const { return m_in_fragment ? m_fragment_line : m_construct_line; }
  // Where the current text run began in the source (before escapes dropped).
  std::string_view GetTextRunSource() const;
  // The bytes not yet scanned.
  std::string_view GetRemaining() const {
    return {m_cursor, static_cast<size_t>(m_end - m_cursor)};
  }
  // Moves the cursor `count` bytes on (clamped), counting line feeds.
  void Advance(size_t count);

 private:
  size_t CharLength(const char* at) const;
  // The end of the run from the cursor of bytes that are neither delimiters
  // nor stops (multi-byte characters taken whole).
  const char* ScanPlain(const TByteSet& delimiters, const TByteSet& stops) const;
  // Appends the character at the cursor to `out` and consumes it.
  void TakeCharacter(std::string& out);
  void TakeEscaped(std::string& out);

  const char* m_start = nullptr;
  const char* m_cursor = nullptr;
  const char* m_end = nullptr;
  int32_t m_line = 1;
  int32_t m_line_start = 1;
  int32_t m_construct_line = 1;
  int32_t m_fragment_line = 1;
  const char* m_text_run = nullptr;
  int32_t m_encoding;
  bool m_in_fragment = false;
  bool m_letters_start_line_tags = true;
  TByteSet m_immediate{"@"};
  TByteSet m_line_commands{"*"};
  std::array<char, 256> m_closing_brackets{};
  // Bytes a text run cannot copy in bulk: syntax, blanks and lead bytes.
  TByteSet m_text_special;
  std::array<uint8_t, 256> m_char_length{};
  // The parameters of the tag being read, kept for their capacity.
  std::vector<std::pair<std::string, std::string>> m_pairs;
};

}  // namespace velmora
