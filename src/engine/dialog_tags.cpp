// The dialog tag and the input of the text entries: the dialog's answer and
// text go into scenario variables, and while it is open the engine waits in
// reason 9 with the key table frozen.
#include <algorithm>
#include <string>

#include "engine/tag_families.h"
#include "engine/velmora.h"
#include "input/velmora_input.h"
#include "services/dialog_service.h"
#include "services/text_entry_service.h"
#include "services/touch_service.h"
#include "storage/encoding.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

// The first `count` characters of a text in the script encoding.
std::string FirstCharacters(const std::string& text, int32_t encoding, int32_t count) {
  size_t at = 0;
  for (int32_t i = 0; i < count && at < text.size(); ++i) {
    at += static_cast<size_t>(CharacterLength(encoding, static_cast<unsigned char>(text[at])));
  }
  return text.substr(0, std::min(at, text.size()));
}

// The dialog and the entries take keys, text and compositions alike; only
// the dialog has buttons.
template <typename Target, typename Event>
void Deliver(Target& target, const Event& event, uint32_t now) {
  switch (event.kind) {
    case Event::EKind::kKey:
      target.OnKey(event.key, now);
      break;
    case Event::EKind::kText:
      target.OnText(event.text);
      break;
    case Event::EKind::kComposition:
      target.OnComposition(event.text);
      break;
    case Event::EKind::kButton:
      if constexpr (requires { target.OnButton(event.x, event.y, event.down, now); }) {
        target.OnButton(event.x, event.y, event.down, now);
      }
      break;
  }
}

}  // namespace

void RegisterDialogTags(CVelmora& engine) {
  CVelmora* e = &engine;
  engine.RegisterTag("dialog", [e](const CScriptBlock& block, bool) { e->OpenDialog(block); });
}

void CVelmora::OpenDialog(const CScriptBlock& block) {
  if (IsDebugSkipping()) return;
  m_dialog.answer_var = block.GetString("varname");
  m_dialog.text_var = block.GetString("textfield");
  m_dialog.text_size = block.GetInt("textfieldsize");
  ClearKeyStates();
  if (m_services.touch) m_services.touch->SetDisabled(true);
  // SetWaitReason keeps the previous reason and switches the long press off
  // (it leaves a restoring load alone).
  SetWaitReason(kWaitDialog);
  if (!m_services.dialog) return;
  const auto to_utf8 = [this](const std::string& text) {
    return IsUtf8() ? text : ShiftJisToUtf8(text);
  };
  IDialogService::COpen request;
  request.title = to_utf8(block.GetString("title"));
  request.message = to_utf8(block.GetString("message"));
  request.cancel = block.Has("varname");
  request.field = block.Has("textfield");
  // A dialog already open stays; the engine waits for it.
  m_services.dialog->Open(request, m_now, [this](int32_t result, const std::string& text) {
    CompleteDialog(result, text);
  });
}

void CVelmora::CompleteDialog(int32_t result, const std::string& utf8) {
  if (!m_dialog.answer_var.empty()) m_variables->SetInt(m_dialog.answer_var, result);
  if (!m_dialog.text_var.empty()) {
    // Kept after Cancel as well; the limit counts characters of the script
    // encoding (a negative one keeps everything).
    std::string text = IsUtf8() ? utf8 : Utf8ToShiftJis(utf8);
    if (m_dialog.text_size > 0) text = FirstCharacters(text, GetEncoding(), m_dialog.text_size);
    m_variables->SetString(m_dialog.text_var, text);
  }
  ClearKeyStates();
  if (m_services.touch) m_services.touch->SetDisabled(false);
  RestoreWaitReason();
}

void CVelmora::CancelDialog() {
  if (m_caret.wait_reason != kWaitDialog) return;
  CompleteDialog(0, std::string());
  if (m_services.dialog) m_services.dialog->Close();
}

void CVelmora::ClearKeyStates() {
  m_input->Reset();
  // A key that went down and up while the table was frozen would otherwise
  // be seen as pressed in the next frame.
  for (int32_t code = 0; code < 256; ++code) m_input->GetDevice().TakePress(code);
}

void CVelmora::OnEntryKey(int32_t key) {
  CEntryEvent event;
  event.kind = CEntryEvent::EKind::kKey;
  event.key = key;
  m_entry_events.push_back(std::move(event));
}

void CVelmora::OnEntryText(std::string utf8) {
  CEntryEvent event;
  event.kind = CEntryEvent::EKind::kText;
  event.text = std::move(utf8);
  m_entry_events.push_back(std::move(event));
}

void CVelmora::OnEntryComposition(std::string utf8) {
  CEntryEvent event;
  event.kind = CEntryEvent::EKind::kComposition;
  event.text = std::move(utf8);
  m_entry_events.push_back(std::move(event));
}

void CVelmora::OnEntryButton(bool down) {
  CEntryEvent event;
  event.kind = CEntryEvent::EKind::kButton;
  event.down = down;
  // The game point under the pointer as the button changed.
  const TInputPoint<float> point = m_input->ClientToLogical(m_input->GetDevice().GetClientPointer());
  event.x = point.x;
  event.y = point.y;
  m_entry_events.push_back(std::move(event));
}

bool CVelmora::WantsTextInput() const {
  return (m_services.dialog && m_services.dialog->IsOpen()) ||
         (m_services.entry && m_services.entry->HasFocus());
}

std::optional<CTextCaret> CVelmora::GetTextCaret() const {
  if (m_services.dialog && m_services.dialog->IsOpen()) return m_services.dialog->GetCaret();
  if (m_services.entry && m_services.entry->HasFocus()) return m_services.entry->GetCaret();
  return std::nullopt;
}

void CVelmora::DeliverEntryEvents() {
  std::vector<CEntryEvent> events;
  events.swap(m_entry_events);
  for (const CEntryEvent& event : events) {
    // The open dialog has the focus, then an ime entry; without either the
    // input is dropped.
    if (m_services.dialog && m_services.dialog->IsOpen()) {
      Deliver(*m_services.dialog, event, m_now);
    } else if (m_services.entry && m_services.entry->HasFocus()) {
      Deliver(*m_services.entry, event, m_now);
    }
  }
}

}  // namespace velmora
