/*
 * Keeps the message layers by name and moves each one between being only a top-level stage layer
 * and also standing in the layer tree. Select makes an entry through the maker on first use and
 * registers it as a top layer; with a nonzero mode it first takes a layered entry out, then puts
 * it back when the mode is positive, and finally makes it current. Current falls back to selecting
 * the remembered name with mode 0 and seeds its property stack once. Reset undoes each layer's
 * tree placement before it drops the table and the engine-wide text state.
 */
#include "text/message_layers.h"

#include "layers/layer_tree.h"
#include "text/linkable_text_layer.h"

namespace velmora {

// Unknown list names get a static empty list, so the returned reference stays valid; for example,
// Tweens("out") on a layer that only has "in" yields an empty list.
const TextTweenList& CMessageLayer::Tweens(std::string_view list) const {
  static const TextTweenList kNone;
  const auto found = tweens.find(list);
  return found == tweens.end() ? kNone : found->second;
}

// Passes a null pointer as the ILinkPointer, so layers from this maker get no pointer.
TextLayerPtr CreateMessageLayer(std::shared_ptr<CFontRenderer> fonts,
                                std::shared_ptr<ILayerFactory> graphics,
                                std::shared_ptr<IAnimationService> animation, int32_t charset) {
  return std::make_shared<CLinkableTextLayer>(std::move(fonts), std::move(graphics),
                                              std::move(animation), charset, nullptr);
}

// An empty maker falls back to CreateMessageLayer, so m_maker is always callable in Select.
CMessageLayers::CMessageLayers(int32_t charset, std::shared_ptr<CLayerTree> tree,
                               RendererMaker renderers,
                               std::shared_ptr<IAnimationService> animation,
                               MessageLayerMaker maker)
    : m_charset(charset),
      m_tree(std::move(tree)),
      m_renderers(std::move(renderers)),
      m_animation(std::move(animation)),
      m_maker(maker ? std::move(maker) : MessageLayerMaker(CreateMessageLayer)),
      m_default(charset) {}

void CMessageLayers::Reset() {
  for (auto& [name, entry] : m_layers) {
    // Leaves the tree before the top-layer slot is cleared, so the root no longer holds this
    // layer's wrapper.
    if (entry.layered) TakeOutOfTree(name, entry);
    if (m_tree) m_tree->SetTopLayer(name, nullptr, false);
    entry.layer->ClearText();
  }
  m_layers.clear();
  m_current.clear();
  m_has_current = false;
  m_names.clear();
  m_default = CFontProperty(m_charset);
  m_ruby = CRuby();
  m_backlog_tweens.clear();
}

void CMessageLayers::PutIntoTree(const std::string& name, CMessageLayer& entry) {
  entry.layered = true;
  if (!m_tree) return;
  // The wrapper is made once and kept in the entry, so putting the layer back into the tree later
  // reuses it.
  if (!entry.wrapper) {
    entry.wrapper = m_tree->MakeLayer(entry.layer, false);
    entry.wrapper->SetDirect(true);
  }
  m_tree->GetRoot()->SetChild(name, entry.wrapper);
  m_tree->SetTopLayer(name, entry.layer, true);
}

void CMessageLayers::TakeOutOfTree(const std::string& name, CMessageLayer& entry) {
  entry.layered = false;
  if (!m_tree) return;
  // The root child is removed only while it is still this entry's wrapper, so a different layer
  // set under the same name stays.
  if (entry.wrapper && m_tree->GetRoot()->FindChild(name) == entry.wrapper) {
    m_tree->GetRoot()->SetChild(name, nullptr);
  }
  m_tree->SetTopLayer(name, entry.layer, false);
}

CMessageLayer& CMessageLayers::Select(const std::string& name, int32_t mode) {
  auto found = m_layers.find(name);
  if (found == m_layers.end()) {
    CMessageLayer entry;
    // Without a renderer maker or a tree, the maker receives null for that source.
    entry.layer = m_maker(m_renderers ? m_renderers() : nullptr,
                          m_tree ? m_tree->GetFactory() : nullptr, m_animation, m_charset);
    found = m_layers.emplace(name, std::move(entry)).first;
    if (m_tree) m_tree->SetTopLayer(name, found->second.layer, false);
    if (mode > 0) PutIntoTree(name, found->second);
  } else if (mode != 0) {
    if (found->second.layered) TakeOutOfTree(name, found->second);
    if (mode > 0) PutIntoTree(name, found->second);
  }
  m_current = name;
  m_has_current = true;
  return found->second;
}

CMessageLayer* CMessageLayers::Find(std::string_view name) {
  const auto found = m_layers.find(name);
  return found == m_layers.end() ? nullptr : &found->second;
}

CMessageLayer* CMessageLayers::CurrentIfAny() {
  return m_has_current ? Find(m_current) : nullptr;
}

CMessageLayer& CMessageLayers::Current() {
  if (CMessageLayer* current = CurrentIfAny()) return *current;
  // With mode 0 the layer made here stays outside the tree.
  CMessageLayer& entry = Select(m_current, 0);
  // The default property is pushed only onto an empty stack, so a layer that already has a stack
  // keeps it.
  if (entry.properties.empty()) {
    entry.layer->SetProperty(m_default);
    entry.properties.push_back(m_default);
  }
  return entry;
}

void CMessageLayers::SetAllHidden(bool hidden) {
  for (auto& [name, entry] : m_layers) {
    // Entries already in the requested state are skipped, so a second hide does not overwrite
    // was_visible with false.
    if (hidden == entry.mode_hidden) continue;
    entry.mode_hidden = hidden;
    if (hidden) {
      entry.was_visible = entry.layer->GetVisible();
      entry.layer->SetVisible(false);
    } else {
      entry.layer->SetVisible(entry.was_visible);
    }
  }
}

}  // namespace velmora
