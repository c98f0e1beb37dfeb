#pragma once
// CTextEntryLine: the text of a one-line entry (a dialog's field, the ime
// field) as the player edits it: UTF-8 text, a caret between characters,
// typed text inserted at the caret, Backspace and Delete removing one whole
// character, Left, Right, Home and End moving the caret, and the input
// method's composition shown at the caret until it is confirmed (it arrives
// as typed text) or ends. It knows keys by virtual-key code, nothing of
// drawing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora {

class CTextEntryLine {
 public:
  explicit CTextEntryLine(std::string text = {});

  // Inserts typed UTF-8 text at the caret and ends the composition.
  void Insert(std::string_view utf8);
  // Editing and caret keys; true when the key was one of them.
  bool OnKey(int32_t key);
  void SetComposition(std::string_view utf8) { m_composition = utf8; }

  const std::string& GetText() const { return m_text; }
  const std::string& GetComposition() const { return m_composition; }
  // The caret as a byte offset into the text (always between characters).
  size_t GetCaret() const { return m_caret; }

 private:
  size_t PreviousCharacter(size_t at) const;
  size_t NextCharacter(size_t at) const;

  std::string m_text;
  std::string m_composition;
  size_t m_caret = 0;
};

}  // namespace velmora
