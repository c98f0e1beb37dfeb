#pragma once
// CScriptParser: the lexical framework of scenario scripts. It scans bytes in
// the script encoding (multi-byte characters always taken whole), recognises
// tags, text runs, line commands, immediate characters, comments and escapes,
// and reports them through virtual events. It knows nothing of what the
// constructs mean; CVelmoraParser decides that.

#include <array>
#include <cstdint>
#include <deque>
#include <span>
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

// One parameter of a tag as read. The views point into the script or into
// the parser's scratch space and stay valid until the next tag or line
// command is read.
struct TTagParameter {
  std::string_view key;
  std::string_view value;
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
  // The views handed to the events below live until the next construct is
  // read; keep what is needed longer.
  virtual void OnImmediateChar(char /*c*/) {}
  // `prefix` is 0 for a line tag started by a letter.
  virtual void OnLineCommand(char /*prefix*/, std::string_view /*name*/,
                             std::span<const std::string_view> /*arguments*/) {}
  // `parameters` are in ascending order of their keys, each key once (a
  // repeated key keeps its last value).
  virtual void OnTag(char /*open*/, char /*close*/, std::string_view /*name*/,
                     std::span<const TTagParameter> /*parameters*/) {}
  virtual void OnLineHead() {}
  virtual void OnText(std::string_view /*text*/) {}
  // `last` is the last character of the line's text (empty when none).
  virtual void OnLineEnd(std::string_view /*last*/) {}
  virtual void OnBlankLine() {}

  virtual void ParseLineCommand(char prefix);
  virtual void ParseTag(char open);
  virtual void ParseText();
  // Skips tabs and carriage returns, spaces and line feeds when asked, and
  // comments; true when anything was skipped.
  virtual bool SkipBlanks(bool spaces, bool newlines);
  // Reads up to a delimiter or the end; a backslash takes the next character
  // literally. The result points into the script when nothing was dropped
  // from it, else into scratch space.
  virtual std::string_view ReadUntil(const TByteSet& delimiters);
  // As ReadUntil, but a tab, carriage return or comment also ends the token.
  virtual std::string_view ReadToken(const TByteSet& delimiters);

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
  std::string_view Read(const TByteSet& delimiters, bool token);
  // Appends the character at the cursor to `out` and consumes it.
  void TakeCharacter(std::string& out);
  void TakeEscaped(std::string& out);
  // An empty string of the scratch space, valid until ResetScratch.
  std::string& Scratch();
  void ResetScratch() { m_scratch_used = 0; }
  std::string_view PositionName(int32_t position);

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
  // The parameters of the tag and the arguments of the line command being
  // read, kept for their capacity.
  std::vector<TTagParameter> m_pairs;
  std::vector<std::string_view> m_arguments;
  // Tokens with escapes or comments dropped; a deque, so views stay valid.
  std::deque<std::string> m_scratch;
  size_t m_scratch_used = 0;
  // The text run being read when it cannot be a view of the script.
  std::string m_text;
};

}  // namespace velmora
