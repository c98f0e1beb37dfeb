/*
 * Shows an editable line in a message layer. Start binds a target layer and seeds the line, Stop
 * clears both, and each key, text or composition event edits the line and redraws. Return hands
 * the text over once more and marks the entry finished, after which IsActive is false and every
 * event is ignored.
 */
#include "widgets/ime_entry.h"

#include "input/key_codes.h"
#include "storage/encoding.h"
#include "text/font_property.h"
#include "text/text_layer.h"

namespace velmora {

CIme::CIme(int32_t encoding) : m_encoding(encoding) {}

CIme::~CIme() { Stop(); }

void CIme::Start(std::shared_ptr<CTextLayer> target, std::string utf8) {
  // Stop runs first, so a second Start drops the earlier target and any finished flag.
  Stop();
  m_target = std::move(target);
  m_line = CTextEntryLine(std::move(utf8));
  Redraw();
}

void CIme::Stop() {
  m_finished = false;
  m_line = CTextEntryLine();
  m_target = nullptr;
}

std::string CIme::ToLayer(std::string_view utf8) const {
  return m_encoding == kEncodingShiftJis ? Utf8ToShiftJis(utf8) : std::string(utf8);
}

void CIme::OnKey(int32_t key) {
  if (!IsActive()) return;
  if (key == kKeyBackSpace) {
    m_line.OnKey(key);
    Redraw();
  } else if (key == kKeyEnter) {
    // The change handler runs before the finish handler, so the stored text is final before the
    // finish handler is called.
    if (m_change) m_change(m_line.GetText());
    m_finished = true;
    if (m_finish) m_finish();
  }
}

void CIme::OnText(std::string_view utf8) {
  if (!IsActive()) return;
  // Control characters are no text.
  std::string typed;
  for (char c : utf8) {
    // Only single bytes below 0x20 are dropped; multibyte UTF-8 sequences use bytes of 0x80 and
    // above, so they pass whole.
    if (static_cast<unsigned char>(c) >= 0x20) typed += c;
  }
  m_line.Insert(typed);
  Redraw();
}

void CIme::OnComposition(std::string_view utf8) {
  if (!IsActive()) return;
  m_line.SetComposition(utf8);
  Redraw();
}

void CIme::Redraw() {
  if (!IsActive()) return;
  // The variable always holds the confirmed text.
  if (m_change) m_change(m_line.GetText());
  CTextLayer& layer = *m_target;
  layer.ClearText();
  layer.AddText(ToLayer(m_line.GetText()));
  CFontProperty& property = layer.GetProperty();
  // The underline bit is set only while the composition is added, then the saved style comes back
  // so the caret mark is plain.
  const uint32_t style = property.style;
  property.style |= kTextStyleUnderline;
  layer.AddText(ToLayer(m_line.GetComposition()));
  property.style = style;
  layer.AddText("_");
  layer.ShowText({}, false);
}

}  // namespace velmora
