/*
 * Builds and wires the message-text side of the engine: on Attach it makes the shared message
 * layers, registers the text tags on them, creates the CMessageText facade, and publishes the
 * facade and the save parts in the engine services. CMessageText answers the frame loop by asking
 * the layers for the current message layer, and treats having none as finished or empty. The
 * click-wait glyph may be set before or after Attach. The subsystem keeps it and hands it to the
 * facade, and a layer change reported by the tags hides it.
 */
#include "text/text_subsystem.h"

#include "engine/engine_services.h"
#include "layers/layer_tree.h"
#include "text/backlog_saved_part.h"
#include "text/backlog_settings_saved_part.h"
#include "text/message_saved_part.h"
#include "text/text_links.h"

namespace velmora {

// --- CMessageText --------------------------------------------------------------

CMessageText::CMessageText(std::shared_ptr<CMessageLayers> layers) : m_layers(std::move(layers)) {}

// With no current layer there is nothing to wait for, so display counts as finished.
// IsClearFinished below follows the same rule.
bool CMessageText::IsDisplayFinished() {
  CMessageLayer* current = m_layers->CurrentIfAny();
  return current == nullptr || current->layer->IsAppearFinished();
}

void CMessageText::FinishDisplay() {
  if (CMessageLayer* current = m_layers->CurrentIfAny()) current->layer->FinishAppearTweens();
}

bool CMessageText::IsClearFinished() {
  CMessageLayer* current = m_layers->CurrentIfAny();
  return current == nullptr || current->layer->IsClearFinished();
}

// An immediate display passes an empty tween list, so the text appears without the layer's "in"
// effects. With no current layer the call does nothing.
void CMessageText::ShowNewText(bool immediate) {
  CMessageLayer* current = m_layers->CurrentIfAny();
  if (current == nullptr) return;
  current->layer->ShowText(immediate ? TextTweenList() : current->Tweens(kTweenListIn), true);
}

void CMessageText::SetAllHidden(bool hidden) { m_layers->SetAllHidden(hidden); }

void CMessageText::UpdateClickWaitGlyph() {
  if (m_glyph) m_glyph->Show();
}

void CMessageText::HideClickWaitGlyph() {
  if (m_glyph) m_glyph->Hide();
}

void CMessageText::ResetText() { m_layers->Reset(); }

// Width and height come from the layer's font property. line_width is the width of the line that
// text is currently being added to.
std::optional<CMessageLayerMetrics> CMessageText::GetMessageLayerMetrics() {
  CMessageLayer* current = m_layers->CurrentIfAny();
  if (current == nullptr) return std::nullopt;
  const CTextLayer& layer = *current->layer;
  CMessageLayerMetrics metrics;
  metrics.width = layer.GetProperty().width;
  metrics.height = layer.GetProperty().height;
  metrics.line_width = layer.GetLines()[layer.GetCurrentLineIndex()]->GetLineWidth();
  return metrics;
}

// Returns the page as tags. With all_font, it first gives one font tag per entry of the property
// stack saved at page start, then every block recorded since, in order. An unknown id gives
// nullopt.
std::optional<std::vector<std::string>> CMessageText::GetMessageLayerTags(std::string_view id,
                                                                          bool all_font) {
  CMessageLayer* entry = m_layers->Find(id);
  if (entry == nullptr) return std::nullopt;
  std::vector<std::string> tags;
  if (all_font) {
    for (const CFontProperty& property : entry->page.start.properties) {
      // The text form is a comma list; as a tag its values are quoted.
      CScriptBlock font("font");
      const std::string text = property.ToText();
      // Parsing starts at offset 5 and reads key,value pairs. The key runs to the next comma, and
      // the value runs to the next comma not preceded by a backslash; each "\," in the value then
      // loses its backslash. For the pairs "size,24,face,A\,B" this gives size=24 and face=A,B.
      size_t pos = 5;
      while (pos < text.size()) {
        const size_t key_end = text.find(',', pos);
        if (key_end == std::string::npos) break;
        size_t value_end = key_end + 1;
        while (value_end < text.size() && text[value_end] != ',') {
          value_end += text[value_end] == '\\' ? 2 : 1;
        }
        std::string value = text.substr(key_end + 1, value_end - key_end - 1);
        for (size_t at = value.find("\\,"); at != std::string::npos; at = value.find("\\,", at)) {
          value.erase(at, 1);
        }
        font.SetString(text.substr(pos, key_end - pos), value);
        pos = value_end + 1;
      }
      tags.push_back(font.ToString());
    }
  }
  for (const CScriptBlock& block : entry->page.blocks) tags.push_back(block.ToString());
  return tags;
}

// --- CTextSubsystem ------------------------------------------------------------

CTextSubsystem::CTextSubsystem(TreeProvider tree, RendererProvider renderers,
                               MessageLayerMaker maker)
    : m_tree(std::move(tree)), m_renderers(std::move(renderers)), m_maker(std::move(maker)) {}

CTextSubsystem::~CTextSubsystem() = default;

void CTextSubsystem::Attach(IEngineContext& engine, CEngineServices& services) {
  m_engine = &engine;
  // The tree provider is optional; without it the layers get a null tree.
  std::shared_ptr<CLayerTree> tree = m_tree ? m_tree() : nullptr;
  // Message layers carry links that read the engine's pointer.
  MessageLayerMaker maker =
      m_maker ? m_maker : MakeLinkableLayerMaker(std::make_shared<CEngineLinkPointer>(engine));
  // The layers are made first because the tags and the facade made next hold them, the tags by
  // reference.
  m_layers = std::make_shared<CMessageLayers>(engine.GetEncoding(), tree, m_renderers,
                                              services.animation, std::move(maker));
  m_tags = std::make_unique<CTextTags>(engine, *m_layers);
  m_tags->Register();
  m_text = std::make_shared<CMessageText>(m_layers);
  // A glyph set before Attach is handed over here; SetClickWaitGlyph covers the later case.
  m_text->SetGlyph(m_glyph);
  // The callback captures this, so it relies on the subsystem, which owns the tags, outliving
  // them.
  m_tags->SetLayerChanged([this] {
    if (m_glyph) m_glyph->Hide();
  });
  services.text = m_text;
  m_links = RegisterLinkTags(engine, services, *this, std::move(tree));
  // The message part is saved in every case. The backlog settings are saved only with links, and
  // the backlog itself only when the links have one.
  services.saved_parts.push_back(std::make_shared<CMessageSavedPart>(engine, m_layers, m_links));
  if (m_links) {
    services.saved_parts.push_back(
        std::make_shared<CBacklogSettingsSavedPart>(engine, m_links, *m_tags));
  }
  if (m_links && m_links->GetBackLog()) {
    services.saved_parts.push_back(std::make_shared<CBacklogSavedPart>(m_links->GetBackLog()));
  }
}

void CTextSubsystem::SetClickWaitGlyph(std::shared_ptr<IClickWaitGlyph> glyph) {
  m_glyph = std::move(glyph);
  // Before Attach there is no facade yet; Attach then passes the stored glyph on.
  if (m_text) m_text->SetGlyph(m_glyph);
}

}  // namespace velmora
