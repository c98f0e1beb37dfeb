#pragma once
// CVelmoraParser: turns one scenario script into the engine's executable
// form: the block list, the label table and the parse messages. It gives the
// constructs of CScriptParser their meaning (text, click waits, labels, line
// tags from tag.ini, auto-inserted commands, preprocessor tags) and pairs
// if/elseif/else//if and loop//loop into hidden jumps. It also accepts the
// precompiled form. It does not open files: the loader hands it the bytes of
// the script and, when the game has one, the parsed tag.ini.

#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_block.h"
#include "script/script_block_arena.h"
#include "script/script_parser.h"
#include "storage/ini.h"

namespace velmora {

class CVelmoraParser final : public CScriptParser {
 public:
  // `line_tags` is the game's tag.ini read with the script encoding, or null
  // when the game has none.
  explicit CVelmoraParser(int32_t encoding, std::shared_ptr<const CIni> line_tags = nullptr);

  // Reads a whole script file: the precompiled form when the bytes carry its
  // header, else the text form. True on failure (a damaged precompiled file,
  // described by the one message recorded); a text script never fails.
  bool Load(std::string_view bytes);

  const ScriptBlockList& GetBlocks() const { return m_blocks; }
  const LabelTable& GetLabels() const { return m_labels; }
  const std::vector<std::string>& GetMessages() const { return m_messages; }
  ScriptBlockList TakeBlocks() { return std::move(m_blocks); }
  LabelTable TakeLabels() { return std::move(m_labels); }
  std::vector<std::string> TakeMessages() { return std::move(m_messages); }

 protected:
  void OnImmediateChar(char c) override;
  void OnLineCommand(char prefix, std::string_view name,
                     std::span<const std::string_view> arguments) override;
  void OnTag(char open, char close, std::string_view name,
             std::span<const TTagParameter> parameters) override;
  void OnLineHead() override;
  void OnText(std::string_view text) override;
  void OnLineEnd(std::string_view last) override;
  void OnBlankLine() override;

 private:
  // Records "(line): text" with the line where the construct began; `text` is Shift_JIS and
  // converted for UTF-8 scripts; `name` (script bytes) is inserted after `text` when given.
  void AddMessage(std::string_view text, std::string_view name = {}, std::string_view tail = {});
  int32_t BlockCount() const { return static_cast<int32_t>(m_blocks.size()); }
  void AppendJump();
  void SetIndex(int32_t block, int32_t target);
  void OnPreprocessor(std::string_view name, std::span<const TTagParameter> parameters);
  void OnLua(CScriptBlock::Parameters& parameters);

  CScriptBlockArena m_arena;
  ScriptBlockList m_blocks;
  LabelTable m_labels;
  std::vector<std::string> m_messages;
  std::shared_ptr<const CIni> m_line_tags;
  std::string m_blank_line_command;
  std::string m_line_head_command;
  std::string m_line_end_command;
  // Last character of a line (or "" for any other) to the command run there.
  std::map<std::string, std::string, std::less<>> m_line_end_commands;
  std::vector<int32_t> m_if_stack;
  // The jumps to the end of every open if, innermost last; each if's list
  // starts at its entry of m_end_jump_starts.
  std::vector<int32_t> m_end_jumps;
  std::vector<size_t> m_end_jump_starts;
  std::vector<int32_t> m_loop_stack;
  // The parameters of a line tag, kept for their capacity.
  std::vector<TTagParameter> m_line_tag_parameters;
};

}  // namespace velmora
