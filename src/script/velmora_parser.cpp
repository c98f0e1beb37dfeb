/*
 * Turns the constructs reported by the base scanner into a block list and label table. Text runs
 * become print blocks, tags become named blocks with parameter maps, '*' lines become labels, and
 * other line commands are mapped to tags through a configured table. if, elseif, else, /if, loop
 * and /loop are resolved with stacks, writing jump targets into blocks made earlier. Tags named
 * with '&' reconfigure line command recognition and set the commands auto-inserted at line heads,
 * line ends and blank lines, which run through ParseFragment. Precompiled input skips parsing
 * entirely.
 */
#include "script/velmora_parser.h"

#include <algorithm>

#include "script/parse_messages.h"
#include "script/precompiled_script.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

constexpr std::string_view kLuaEnd = "[/lua]";

// A linear search; the returned pointer refers into the caller's span and lives as long as it
// does.
const std::string_view* FindParameter(std::span<const TTagParameter> parameters,
                                      std::string_view key) {
  for (const TTagParameter& parameter : parameters) {
    if (parameter.key == key) return &parameter.value;
  }
  return nullptr;
}

int32_t ParameterInt(std::span<const TTagParameter> parameters, std::string_view key) {
  const std::string_view* value = FindParameter(parameters, key);
  // A missing key gives 0.
  return value ? ParseScriptInt(std::string(*value)) : 0;
}

}  // namespace

CVelmoraParser::CVelmoraParser(int32_t encoding, std::shared_ptr<const CIni> line_tags)
    : CScriptParser(encoding), m_line_tags(std::move(line_tags)) {}

bool CVelmoraParser::Load(std::string_view bytes) {
  // Precompiled input fills the block list and label table directly; no text is parsed.
  if (IsPrecompiledScript(bytes)) {
    std::string error;
    if (ReadPrecompiledScript(bytes, m_blocks, m_labels, error)) {
      m_messages.push_back(std::move(error));
      return true;
    }
    return false;
  }
  // Typical scenario text makes about one block per 25 bytes, and blocks,
  // their parameters and the list take about eight times the text.
  m_arena = CScriptBlockArena(bytes.size() * 8);
  if (m_blocks.empty()) m_blocks = ScriptBlockList(TArenaAllocator<ScriptBlockPtr>(m_arena.GetArena()));
  if (m_labels.empty()) m_labels = CLabelTable(m_arena.GetArena());
  m_blocks.reserve(m_blocks.size() + bytes.size() / 24);
  SetText(bytes);
  Parse();
  return false;
}

void CVelmoraParser::AddMessage(std::string_view text, std::string_view name,
                                std::string_view tail) {
  std::string message = "(" + std::to_string(GetConstructLine()) + "): ";
  const bool convert = GetEncoding() != kEncodingShiftJis;
  message += convert ? ShiftJisToUtf8(text) : std::string(text);
  message += name;
  message += convert ? ShiftJisToUtf8(tail) : std::string(tail);
  m_messages.push_back(std::move(message));
}

void CVelmoraParser::AppendJump() {
  // The jump target is set later, into the room kept for it.
  m_blocks.push_back(m_arena.MakeWith(std::string(kJumpTag), m_arena.NewParameters(1), 0));
}

void CVelmoraParser::SetIndex(int32_t block, int32_t target) {
  // `block` must already be in the list; the target is stored as decimal text.
  m_blocks[static_cast<size_t>(block)]->SetString(kIndexParameter, std::to_string(target));
}

void CVelmoraParser::OnImmediateChar(char c) {
  m_blocks.push_back(m_arena.Make(std::string(1, c), GetLine()));
}

void CVelmoraParser::OnText(std::string_view text) {
  // Leading spaces are layout, not text; an escaped space after them is
  // kept ("  \ x" shows " x").
  const std::string_view source = GetTextRunSource();
  size_t spaces = 0;
  while (spaces < source.size() && source[spaces] == ' ') ++spaces;
  size_t strip = 0;
  if (spaces + 1 < source.size() && source[spaces] == '\\' && source[spaces + 1] == ' ') {
    strip = std::min(spaces, text.size());
  } else {
    while (strip < text.size() && text[strip] == ' ') ++strip;
  }
  if (strip == text.size()) return;
  CScriptBlock::Parameters parameters = m_arena.NewParameters(1);
  parameters.insert_or_assign(kDataParameter, text.substr(strip));
  m_blocks.push_back(
      m_arena.MakeWith(std::string(kPrintTag), std::move(parameters), GetConstructLine()));
}

void CVelmoraParser::OnLineHead() {
  if (!m_line_head_command.empty()) ParseFragment(m_line_head_command);
}

void CVelmoraParser::OnLineEnd(std::string_view last) {
  // The entry for the line's last character wins; the entry under the empty key serves every other
  // line, and the general line-end command follows both.
  auto found = m_line_end_commands.find(last);
  if (found == m_line_end_commands.end()) found = m_line_end_commands.find(std::string_view());
  if (found != m_line_end_commands.end()) ParseFragment(found->second);
  if (!m_line_end_command.empty()) ParseFragment(m_line_end_command);
}

void CVelmoraParser::OnBlankLine() {
  if (!m_blank_line_command.empty()) ParseFragment(m_blank_line_command);
}

void CVelmoraParser::OnLineCommand(char prefix, std::string_view name,
                                   std::span<const std::string_view> arguments) {
  if (prefix == '*') {
    // A label maps to the count of blocks so far, the index of the next block; a repeated label
    // takes the later position.
    m_labels.insert_or_assign(name, BlockCount());
    return;
  }
  std::vector<TTagParameter>& parameters = m_line_tag_parameters;
  parameters.clear();
  if (!arguments.empty()) {
    if (!m_line_tags) {
      AddMessage(kMessageLineTagNoConfig);
      return;
    }
    for (size_t i = 0; i < arguments.size(); ++i) {
      // Each argument's parameter name is looked up by the tag name and its index: `face
      // happy,left` with 0=who and 1=pos becomes face with pos=left, who=happy.
      const std::string* key = m_line_tags->Find(name, std::to_string(i));
      // One unmapped argument drops the whole line with a message.
      if (key == nullptr || key->empty()) {
        AddMessage(kMessageLineTagNoEntry);
        return;
      }
      parameters.push_back({*key, arguments[i]});
    }
  }
  // In key order, a key named twice keeping its last argument.
  std::stable_sort(parameters.begin(), parameters.end(),
                   [](const TTagParameter& a, const TTagParameter& b) { return a.key < b.key; });
  size_t kept = 0;
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (i + 1 < parameters.size() && parameters[i + 1].key == parameters[i].key) continue;
    parameters[kept++] = parameters[i];
  }
  OnTag('[', ']', name, std::span<const TTagParameter>(parameters.data(), kept));
}

void CVelmoraParser::OnTag(char /*open*/, char /*close*/, std::string_view name,
                           std::span<const TTagParameter> parameters) {
  const int32_t count = BlockCount();
  if (!name.empty() && name[0] == '&') {
    OnPreprocessor(name, parameters);
    return;
  }
  // Room for the hidden jump index of if, elseif and loop, and the script of lua.
  size_t room = parameters.size();
  // if's hidden index points past its false branch; each elseif or else first appends a jump
  // recorded in m_end_jumps, and /if points them all past the chain. Example: if at 0, elseif at
  // 2, else at 5, /if at 7 gives jumps at 2 and 5, the elseif block at 3, if's index 3, the
  // elseif's index 6, and both jumps 7.
  if (name == "if") {
    m_if_stack.push_back(count);
    // Marks where this if's end jumps begin in the shared list, so a nested /if patches and
    // removes only its own.
    m_end_jump_starts.push_back(m_end_jumps.size());
    ++room;
  } else if (name == "elseif") {
    if (m_if_stack.empty()) return AddMessage(kMessageElseIfWithoutIf);
    if (m_if_stack.back() < 0) return AddMessage(kMessageElseIfAfterElse);
    m_end_jumps.push_back(count);
    AppendJump();
    SetIndex(m_if_stack.back(), BlockCount());
    m_if_stack.back() = BlockCount();
    ++room;
  } else if (name == "else") {
    if (m_if_stack.empty()) return AddMessage(kMessageElseWithoutIf);
    if (m_if_stack.back() < 0) return AddMessage(kMessageElseAfterElse);
    m_end_jumps.push_back(count);
    AppendJump();
    SetIndex(m_if_stack.back(), BlockCount());
    // -1 records that an else was seen: a later elseif or else is refused and /if leaves it
    // unpatched; else makes no block of its own.
    m_if_stack.back() = -1;
    return;
  } else if (name == "/if") {
    if (m_if_stack.empty()) return AddMessage(kMessageEndIfWithoutIf);
    if (m_if_stack.back() >= 0) SetIndex(m_if_stack.back(), count);
    for (size_t i = m_end_jump_starts.back(); i < m_end_jumps.size(); ++i) {
      SetIndex(m_end_jumps[i], count);
    }
    m_if_stack.pop_back();
    m_end_jumps.resize(m_end_jump_starts.back());
    m_end_jump_starts.pop_back();
    return;
  } else if (name == "loop") {
    m_loop_stack.push_back(count);
    ++room;
  } else if (name == "/loop") {
    if (m_loop_stack.empty()) return AddMessage(kMessageEndLoopWithoutLoop);
    // Example: loop at 4 and /loop at 9: the jump at 9 points back to 4, and the loop's index
    // becomes 10, past the jump.
    const int32_t loop = m_loop_stack.back();
    AppendJump();
    SetIndex(count, loop);
    SetIndex(loop, BlockCount());
    m_loop_stack.pop_back();
    return;
  } else if (name == "lua") {
    ++room;
  }
  CScriptBlock::Parameters map = m_arena.NewParameters(room);
  for (const TTagParameter& parameter : parameters) {
    map.insert_or_assign(parameter.key, parameter.value);
  }
  // OnLua runs before the block is made, so its script lands in the map and the cursor is already
  // past [/lua] when parsing resumes.
  if (name == "lua") OnLua(map);
  m_blocks.push_back(m_arena.MakeWith(std::string(name), std::move(map), GetConstructLine()));
}

void CVelmoraParser::OnLua(CScriptBlock::Parameters& parameters) {
  // The Lua source runs up to the first "[/lua]" that starts a character.
  const std::string_view rest = GetRemaining();
  size_t at = 0;
  while (at < rest.size()) {
    if (rest.compare(at, kLuaEnd.size(), kLuaEnd) == 0) {
      parameters.insert_or_assign(std::string(kScriptParameter), std::string(rest.substr(0, at)));
      Advance(at + kLuaEnd.size());
      return;
    }
    // Stepping whole characters keeps a trail byte from being taken as the marker's '['; at least
    // one byte is stepped even when the reported length is below 1.
    at += std::max(1, CharacterLength(GetEncoding(), static_cast<unsigned char>(rest[at])));
  }
  // Without an end marker the rest of the text is consumed and no script parameter is stored.
  Advance(rest.size());
}

void CVelmoraParser::OnPreprocessor(std::string_view name,
                                    std::span<const TTagParameter> parameters) {
  if (name == "&linetag") {
    const std::string_view* prefix = FindParameter(parameters, "prefix");
    // Each &linetag starts from '*' alone, dropping any prefix set before.
    ClearLineCommandChars();
    SetLineCommandChar('*', true);
    // A missing allow counts as 0 and switches letter-started line tags off, prefix or not.
    if (ParameterInt(parameters, "allow") == 0) {
      SetLettersStartLineTags(false);
    } else if (prefix != nullptr && !prefix->empty()) {
      SetLineCommandChar((*prefix)[0], true);
      SetLettersStartLineTags(false);
    } else {
      SetLettersStartLineTags(true);
    }
  } else if (name == "&scpsupport") {
    const std::string_view* mode = FindParameter(parameters, "mode");
    // No parameters, or mode=init, clears every line-end command.
    if (parameters.empty() || (mode != nullptr && *mode == "init")) {
      m_line_end_commands.clear();
    } else if (mode != nullptr && (*mode == "add" || *mode == "addsp")) {
      const std::string_view* character = FindParameter(parameters, "char");
      const std::string_view* command = FindParameter(parameters, "command");
      std::string text = command ? std::string(*command) : std::string();
      if (text.empty() || text[0] != '@')
        text = "[" + text + "]";
      else
        text = "@";
      // A missing char stores the command under the empty key, the fallback OnLineEnd uses.
      m_line_end_commands.insert_or_assign(character ? std::string(*character) : std::string(),
                                           std::move(text));
    } else {
      AddMessage(kMessageScpSupportMode);
    }
  } else if (name == "&autoinsert") {
    const std::string_view* target = FindParameter(parameters, "target");
    const std::string_view* command = FindParameter(parameters, "command");
    std::string text = command ? std::string(*command) : std::string();
    // A missing target changes nothing; a missing or empty command stores an empty string, which
    // switches that auto-insertion off, and an unknown target is ignored.
    if (target == nullptr) return;
    if (*target == "blankline")
      m_blank_line_command = std::move(text);
    else if (*target == "linehead")
      m_line_head_command = std::move(text);
    else if (*target == "lineend")
      m_line_end_command = std::move(text);
  } else {
    AddMessage(kMessageUnknownPreprocessorHead, name, kMessageUnknownPreprocessorTail);
  }
}

}  // namespace velmora
