/*
 * Edits a line of UTF-8 text byte by byte while keeping the caret on character boundaries. The two
 * step helpers skip continuation bytes, and each edit key uses them to measure how many bytes it
 * removes or moves over.
 */
#include "input/text_entry_line.h"

#include "input/key_codes.h"

namespace velmora {
namespace {

// Continuation bytes have the pattern 10xxxxxx, so masking with 0xC0 leaves 0x80 only for them.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

}  // namespace

CTextEntryLine::CTextEntryLine(std::string text) : m_text(std::move(text)), m_caret(m_text.size()) {}

// Walks back to the lead byte. For example, with "aé" (61 C3 A9) and the caret at 3, it stops at
// 1.
size_t CTextEntryLine::PreviousCharacter(size_t at) const {
  if (at == 0) return 0;
  --at;
  while (at > 0 && IsContinuation(m_text[at])) --at;
  return at;
}

size_t CTextEntryLine::NextCharacter(size_t at) const {
  if (at >= m_text.size()) return m_text.size();
  ++at;
  while (at < m_text.size() && IsContinuation(m_text[at])) ++at;
  return at;
}

void CTextEntryLine::Insert(std::string_view utf8) {
  m_text.insert(m_caret, utf8);
  m_caret += utf8.size();
  m_composition.clear();
}

bool CTextEntryLine::OnKey(int32_t key) {
  switch (key) {
    case kKeyBackSpace: {
      const size_t from = PreviousCharacter(m_caret);
      m_text.erase(from, m_caret - from);
      m_caret = from;
      return true;
    }
    case kKeyDelete:
      // At the end of the text NextCharacter returns the size, so the length is 0 and nothing is
      // erased.
      m_text.erase(m_caret, NextCharacter(m_caret) - m_caret);
      return true;
    case kKeyLeft:
      m_caret = PreviousCharacter(m_caret);
      return true;
    case kKeyRight:
      m_caret = NextCharacter(m_caret);
      return true;
    case kKeyHome:
      m_caret = 0;
      return true;
    case kKeyEnd:
      m_caret = m_text.size();
      return true;
    default:
      return false;
  }
}

}  // namespace velmora
