/*
 * Writes the message layers' section of a save slot and rebuilds the layers from it. Serialize
 * writes the keyed top-level fields and then, for each layer, its tree flag, property stack, page
 * blocks, page start, layout blocks and tween lists, all under key 0 in a fixed order that
 * Deserialize reads back in the same order. Deserialize stages what it reads in members and sets
 * m_read only after every layer has been read, so a truncated section applies no layers. Replay
 * then applies the staged glyphs and layers, each at most once per Deserialize, and clears the
 * staging.
 */
#include "text/message_saved_part.h"

#include <optional>
#include <utility>

#include "engine/engine_context.h"
#include "storage/serializer.h"
#include "text/text_layer.h"
#include "text/text_links.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

// Keys of the top-level fields; values inside a counted run all use key 0 and are matched by their
// order.
constexpr uint32_t kKeyCurrent = 11;
constexpr uint32_t kKeyNameStack = 12;
constexpr uint32_t kKeyGlyphs = 13;
constexpr uint32_t kKeyLayers = 14;
constexpr uint32_t kKeyDefault = 63;
// The smallest serialized object: its end is recorded, so it takes a byte.
constexpr uint32_t kMinimumObjectBytes = 1;

// The stack is written from the bottom up, so the top is the last element when it is read back.
void WriteProperties(CSerializer& s, const std::vector<CFontProperty>& properties) {
  s.WriteCount(0, static_cast<uint32_t>(properties.size()));
  for (const CFontProperty& property : properties) s.WriteObject(0, property);
}

bool ReadProperties(CSerializer& s, std::vector<CFontProperty>& properties) {
  uint32_t count = 0;
  // Each property takes at least kMinimumObjectBytes, which ReadCount receives as the least size
  // of one item.
  if (!s.ReadCount(0, count, kMinimumObjectBytes)) return false;
  // Cleared only after the count has been read; a failure partway leaves a partial stack and
  // returns false.
  properties.clear();
  for (uint32_t n = 0; n < count; ++n) {
    CFontProperty property;
    if (!s.ReadObject(0, property)) return false;
    properties.push_back(std::move(property));
  }
  return true;
}

void WriteOptional(CSerializer& s, const std::optional<CScriptBlock>& block) {
  // An optional block is written as a count of 0 or 1 followed by the block when the count is 1.
  s.WriteCount(0, block ? 1 : 0);
  if (block) s.WriteObject(0, *block);
}

bool ReadOptional(CSerializer& s, std::optional<CScriptBlock>& block) {
  uint32_t count = 0;
  if (!s.ReadCount(0, count)) return false;
  // Reset before the early return, so a count of 0 reads back as nullopt.
  block.reset();
  if (count == 0) return true;
  CScriptBlock read;
  if (!s.ReadObject(0, read)) return false;
  block = std::move(read);
  return true;
}

void WriteStart(CSerializer& s, const CPageStart& start) {
  WriteProperties(s, start.properties);
  WriteOptional(s, start.prohibit);
  WriteOptional(s, start.indent);
  WriteOptional(s, start.wordparts);
}

// Reads in the order WriteStart writes and stops at the first failure.
bool ReadStart(CSerializer& s, CPageStart& start) {
  return ReadProperties(s, start.properties) && ReadOptional(s, start.prohibit) &&
         ReadOptional(s, start.indent) && ReadOptional(s, start.wordparts);
}

}  // namespace

void CMessageSavedPart::Serialize(CSerializer& s) const {
  s.WriteString(kKeyCurrent, m_layers->GetCurrentName());
  s.WriteStrings(kKeyNameStack, m_layers->GetNameStack());
  s.WriteObject(kKeyDefault, m_layers->GetDefault());
  // Without links no glyph key is written, and ReadGlyphs reads none either.
  if (m_links) {
    const CClickWaitGlyph::InfoMap& glyphs = m_links->GetGlyph().GetInfos();
    s.WriteCount(kKeyGlyphs, static_cast<uint32_t>(glyphs.size()));
    for (const auto& [name, info] : glyphs) {
      s.WriteString(0, name);
      s.WriteObject(0, info);
    }
  }
  const auto& layers = m_layers->GetLayers();
  s.WriteCount(kKeyLayers, static_cast<uint32_t>(layers.size()));
  for (const auto& [name, layer] : layers) {
    s.WriteString(0, name);
    s.WriteByte(0, layer.layered ? 1 : 0);
    WriteProperties(s, layer.properties);
    s.WriteCount(0, static_cast<uint32_t>(layer.page.blocks.size()));
    for (const CScriptBlock& block : layer.page.blocks) s.WriteObject(0, block);
    WriteStart(s, layer.page.start);
    WriteStart(s, layer.layout);
    // The text effects of the layer (scein, sceout and the rest), by list.
    s.WriteCount(0, static_cast<uint32_t>(layer.tweens.size()));
    for (const auto& [list, effects] : layer.tweens) {
      s.WriteString(0, list);
      WriteTextTweens(s, 0, effects);
    }
  }
}

void CMessageSavedPart::Deserialize(CSerializer& s) {
  m_read = false;
  m_saved.clear();
  ReadGlyphs(s);
  uint32_t count = 0;
  // Returning early anywhere in this loop leaves m_read false and m_saved empty, so Replay
  // restores no layers but may still restore glyphs.
  if (!s.ReadCount(kKeyLayers, count, 8)) return;
  // Layers are collected in a local map and moved into m_saved only after all of them have been
  // read.
  std::map<std::string, CSavedLayer> saved;
  for (uint32_t n = 0; n < count; ++n) {
    std::string name;
    uint8_t layered = 0;
    CSavedLayer layer;
    uint32_t blocks = 0;
    if (!s.ReadString(0, name) || !s.ReadByte(0, layered) ||
        !ReadProperties(s, layer.properties) || !s.ReadCount(0, blocks, 8)) {
      return;
    }
    layer.layered = layered != 0;
    for (uint32_t b = 0; b < blocks; ++b) {
      CScriptBlock block;
      if (!s.ReadObject(0, block)) return;
      layer.page.blocks.push_back(std::move(block));
    }
    uint32_t lists = 0;
    if (!ReadStart(s, layer.page.start) || !ReadStart(s, layer.layout) ||
        !s.ReadCount(0, lists, 8)) {
      return;
    }
    for (uint32_t l = 0; l < lists; ++l) {
      std::string list;
      TextTweenList effects;
      if (!s.ReadString(0, list) || !ReadTextTweens(s, 0, effects)) return;
      layer.tweens[list] = std::move(effects);
    }
    // A repeated name replaces the earlier entry.
    saved[name] = std::move(layer);
  }
  // The live values are loaded first and the read results are ignored, so the current name, name
  // stack and default keys are optional in the slot.
  m_current = m_layers->GetCurrentName();
  s.ReadString(kKeyCurrent, m_current);
  m_names = m_layers->GetNameStack();
  s.ReadStrings(kKeyNameStack, m_names);
  m_default = m_layers->GetDefault();
  s.ReadObject(kKeyDefault, m_default);
  m_saved = std::move(saved);
  m_read = true;
}

void CMessageSavedPart::ReadGlyphs(CSerializer& s) {
  // Both are reset first, so a failed or skipped glyph read leaves nothing for Replay to apply.
  m_glyphs_read = false;
  m_glyphs.clear();
  uint32_t count = 0;
  // A name and the object's end at least.
  if (!m_links || !s.ReadCount(kKeyGlyphs, count, 5)) return;
  CClickWaitGlyph::InfoMap glyphs;
  for (uint32_t n = 0; n < count; ++n) {
    std::string name;
    CGlyphInfo info;
    if (!s.ReadString(0, name) || !s.ReadObject(0, info)) return;
    // A later entry with a repeated name overwrites the earlier one.
    glyphs.insert_or_assign(std::move(name), std::move(info));
  }
  m_glyphs = std::move(glyphs);
  m_glyphs_read = true;
}

void CMessageSavedPart::Replay(const CReplayOptions& /*options*/) {
  // The glyphs are applied independently of m_read, so the glyph settings come back even when the
  // layer list failed to read.
  if (m_glyphs_read) {
    m_glyphs_read = false;
    // The glyph shown now belongs to the picture being replaced.
    m_links->Hide();
    CClickWaitGlyph& glyph = m_links->GetGlyph();
    // Cleared first, so glyph names that are not in the slot do not survive the restore.
    glyph.ClearInfos();
    for (auto& [name, info] : m_glyphs) glyph.GetInfo(name) = std::move(info);
    m_glyphs.clear();
  }
  // m_read is cleared, so a second Replay does nothing until the next Deserialize.
  if (!m_read) return;
  m_read = false;
  m_layers->GetDefault() = m_default;
  for (auto& [name, saved] : m_saved) {
    // Layered entries are put into the tree and the others are taken out; each one becomes current
    // in turn, and the select further down decides the final current layer.
    CMessageLayer& entry = m_layers->Select(name, saved.layered ? 1 : -1);
    entry.properties = saved.properties;
    entry.tweens = std::move(saved.tweens);
    entry.layer->ClearText();
    // The text starts from the property the page began with (the top of its start stack) or, if
    // none was recorded, from the top of the saved stack; for example, a start stack [a, b] starts
    // at b.
    const std::vector<CFontProperty>& start = saved.page.start.properties;
    if (!start.empty()) {
      entry.layer->SetProperty(start.back());
    } else if (!entry.properties.empty()) {
      entry.layer->SetProperty(entry.properties.back());
    }
    // The text of the page comes back through the text tags themselves.
    for (const CScriptBlock& block : saved.page.blocks) m_engine.ReplayTag(block);
    // Shown whole at once: the page was on screen when the slot was saved.
    entry.layer->ShowText(TextTweenList(), true);
    entry.layer->FinishAppearTweens();
    // Set again after the replay, so the layer ends on the top of the saved stack rather than on
    // whatever the replayed blocks left.
    if (!entry.properties.empty()) entry.layer->SetProperty(entry.properties.back());
    // Assigned after the replay and overwriting what it recorded, so the page holds each saved
    // block once.
    entry.page = std::move(saved.page);
    entry.layout = std::move(saved.layout);
  }
  m_saved.clear();
  // Mode 0 keeps the tree placement set above; a saved name with no layer leaves the current layer
  // as the loop left it.
  if (!m_current.empty() && m_layers->Find(m_current) != nullptr) m_layers->Select(m_current, 0);
  m_layers->GetNameStack() = std::move(m_names);
  m_names.clear();
  // The variable gets the saved name even when no layer of that name exists.
  m_engine.GetVariables().SetString("s.current_message_layer", m_current);
}

}  // namespace velmora
