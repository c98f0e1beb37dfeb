/*
 * Owns the two kinds of text entry the ime tag opens and routes the player's input to the one with
 * the focus. Register binds the tag through a weak pointer, so a shared_ptr must already own this
 * object. OnImeTag converts the default text to UTF-8, builds either a CTextField or a CIme wired
 * to Store and Finished, and sets the engine's wait reason. Store writes each change into the
 * named variable in the script encoding. Finished clears the focus, restores the wait and defers
 * destruction of both entries to a later call.
 */
#include "widgets/text_entries.h"

#include "engine/engine_context.h"
#include "script/script_block.h"
#include "storage/encoding.h"
#include "text/text_layer.h"
#include "variables/velmora_variables.h"
#include "widgets/ime_entry.h"

namespace velmora {

CTextEntries::CTextEntries(IEngineContext& engine, FontsMaker fonts, CTextField::Show show,
                           LayerProvider layer)
    : m_engine(engine), m_fonts(std::move(fonts)), m_show(std::move(show)), m_layer(std::move(layer)) {}

CTextEntries::~CTextEntries() = default;

void CTextEntries::Register() {
  // weak_from_this is empty unless a shared_ptr owns this object, and the tag then does nothing.
  std::weak_ptr<CTextEntries> weak = weak_from_this();
  m_engine.RegisterTag("ime", [weak](const CScriptBlock& block, bool) {
    if (auto entries = weak.lock()) entries->OnImeTag(block);
  });
}

void CTextEntries::OnImeTag(const CScriptBlock& block) {
  const std::string& name = block.GetString("varname");
  std::string text = block.GetString("default");
  // Entries work in UTF-8, so a Shift JIS default is converted here and converted back in Store.
  if (m_engine.GetEncoding() == kEncodingShiftJis) text = ShiftJisToUtf8(text);
  std::weak_ptr<CTextEntries> weak = weak_from_this();
  // The handlers hold weak pointers, so an entry that outlives this object calls into nothing.
  auto store = [weak, name](const std::string& utf8) {
    if (auto entries = weak.lock()) entries->Store(name, utf8);
  };
  auto finished = [weak] {
    if (auto entries = weak.lock()) entries->Finished();
  };
  if (block.GetString("type") == "field") {
    const CWidgetRect rect{block.GetInt("left"), block.GetInt("top"), block.GetInt("width"),
                           block.GetInt("height")};
    // The old field is destroyed before the new one is made, so its destructor clears the shown
    // picture before the new field's Place shows its own.
    m_field.reset();
    m_field = std::make_unique<CTextField>(m_fonts ? m_fonts() : nullptr, m_show, m_engine.GetNow());
    m_field->Place(rect, text);
    m_field->SetChangeHandler(store);
    m_field->SetFinishHandler(finished);
    m_focus = EFocus::kField;
  } else {
    // An entry of the other kind is kept, but the focus moves to the new one, so only the new one
    // gets input.
    m_ime = std::make_unique<CIme>(m_engine.GetEncoding());
    m_ime->Start(m_layer ? m_layer() : nullptr, text);
    m_ime->SetChangeHandler(store);
    m_ime->SetFinishHandler(finished);
    m_focus = EFocus::kIme;
  }
  // The entry ends the wait; no condition is set.
  m_engine.SetWaitReason(kWaitCondition);
}

void CTextEntries::Reset() {
  m_focus = EFocus::kNone;
  m_ime.reset();
  m_field.reset();
}

void CTextEntries::Store(const std::string& name, const std::string& utf8) {
  // An empty varname stores nothing, though the entry still takes input.
  if (name.empty()) return;
  m_engine.GetVariables().SetString(
      name, m_engine.GetEncoding() == kEncodingShiftJis ? Utf8ToShiftJis(utf8) : utf8);
}

void CTextEntries::Finished() {
  m_focus = EFocus::kNone;
  // Called from inside an entry: both go in the next frame.
  std::weak_ptr<CTextEntries> weak = weak_from_this();
  // Resetting here would destroy the entry whose handler is running; the deferred call also checks
  // that this object still exists.
  m_engine.Defer([weak] {
    if (auto entries = weak.lock()) {
      entries->m_ime.reset();
      entries->m_field.reset();
    }
  });
  m_engine.RestoreWaitReason();
}

bool CTextEntries::HasFocus() const {
  switch (m_focus) {
    case EFocus::kField:
      return m_field && !m_field->IsFinished();
    case EFocus::kIme:
      return m_ime && m_ime->IsActive();
    case EFocus::kNone:
      break;
  }
  return false;
}

void CTextEntries::OnKey(int32_t key, uint32_t now) {
  if (m_focus == EFocus::kField && m_field) m_field->OnKey(key, now);
  if (m_focus == EFocus::kIme && m_ime) m_ime->OnKey(key);
}

void CTextEntries::OnText(std::string_view utf8) {
  if (m_focus == EFocus::kField && m_field) m_field->OnText(utf8);
  if (m_focus == EFocus::kIme && m_ime) m_ime->OnText(utf8);
}

std::optional<CTextCaret> CTextEntries::GetCaret() const {
  // The entry in the message layer leaves the list where the input method
  // puts it.
  if (m_focus == EFocus::kField && m_field) return m_field->GetCaret();
  return std::nullopt;
}

void CTextEntries::OnComposition(std::string_view utf8) {
  if (m_focus == EFocus::kField && m_field) m_field->OnComposition(utf8);
  if (m_focus == EFocus::kIme && m_ime) m_ime->OnComposition(utf8);
}

}  // namespace velmora
