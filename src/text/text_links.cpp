/*
 * Connects the link, click-wait glyph and backlog tags to the engine. Register binds each tag name
 * to a member of CTextLinks, and the link tags act only when the current message layer is a
 * CLinkableTextLayer. The constructor builds the glyph and a CBackLog whose host callbacks reach
 * back into this object, the message layers and the services, so the backlog can make display
 * layers, apply layout blocks, play voices and read the screen size. Finished pages arrive through
 * the page sink set in Register. Backlog mode runs Open, then Process for page turns, then Close,
 * and the backloglayer tag reads and writes backlog state through script variables.
 */
#include "text/text_links.h"

#include <cstdlib>

#include "engine/engine_services.h"
#include "input/velmora_input.h"
#include "layers/layer_tree.h"
#include "services/stage_service.h"
#include "layers/velmora_layer.h"
#include "services/sound_service.h"
#include "storage/encoding.h"
#include "text/message_layers.h"
#include "text/text_tags.h"
#include "variables/velmora_variables.h"

namespace velmora {

namespace {

// On when present and its text is anything but "0": missing is off, "1" or "yes" is on.
bool Flag(const CScriptBlock& block, std::string_view name) {
  return block.Has(name) && block.GetString(name) != "0";
}

// An unsigned hexadecimal number ("ff8000", "0xff8000", "#ff8000"); 0 when
// nothing converts.
uint32_t ParseHex(std::string_view text) {
  // Skips leading spaces and tabs, drops one "#" or "0x"/"0X" prefix, then stops at the first
  // non-hex character, so "ff80zz" reads as 0xff80 and "zz" as 0.
  size_t at = 0;
  while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
  if (at < text.size() && text[at] == '#') {
    ++at;
  } else if (text.substr(at, 2) == "0x" || text.substr(at, 2) == "0X") {
    at += 2;
  }
  uint32_t value = 0;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    uint32_t digit = 0;
    if (c >= '0' && c <= '9') {
      digit = static_cast<uint32_t>(c - '0');
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<uint32_t>(c - 'a' + 10);
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<uint32_t>(c - 'A' + 10);
    } else {
      break;
    }
    value = value * 16 + digit;  // wraps like the C library's reading of
                                 // an over-long number would saturate; rare
  }
  return value;
}

// The characters of `text` in the layer's charset.
std::vector<std::string> SplitChars(const CTextLayer& layer, std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    // CharLength gives the length of the first character in the layer's charset; clamping to at
    // least 1 keeps the loop moving if it answers 0, and to at most the rest keeps a cut-off tail
    // as its own piece.
    const size_t length = std::min(std::max<size_t>(layer.CharLength(text), 1), text.size());
    out.emplace_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return out;
}

std::vector<std::string> SplitList(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty()) {
    const size_t comma = text.find(',');
    // Empty items are dropped: "a,,b," gives {"a","b"}, and text with no comma is one item.
    if (comma != 0) out.emplace_back(text.substr(0, comma));
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

// The property set as a font tag: its text form is "font" and a comma list
// of names and values ("\," inside a value).
CScriptBlock FontTag(const CFontProperty& property) {
  // The walk skips the part before the first comma (the tag name) and then reads key,value pairs,
  // with a backslash making the next character literal: "font,size,24,face,A\,B" sets size to 24
  // and face to "A,B". A trailing key with no comma after it ends the loop unread.
  CScriptBlock font("font");
  const std::string text = property.ToText();
  size_t pos = text.find(',');
  while (pos != std::string::npos && pos + 1 < text.size()) {
    const size_t key_start = pos + 1;
    const size_t key_end = text.find(',', key_start);
    if (key_end == std::string::npos) break;
    std::string value;
    size_t at = key_end + 1;
    for (; at < text.size() && text[at] != ','; ++at) {
      if (text[at] == '\\' && at + 1 < text.size()) ++at;
      value += text[at];
    }
    font.SetString(text.substr(key_start, key_end - key_start), std::move(value));
    pos = at < text.size() ? at : std::string::npos;
  }
  return font;
}

}  // namespace

// --- CEngineLinkPointer -------------------------------------------------------

std::optional<TPointF> CEngineLinkPointer::GetPointer() {
  const TInputPoint<float> pointer = m_engine.GetInput().GetPointer();
  // Negative coordinates mean no pointer position, answered as nullopt.
  if (pointer.x < 0 || pointer.y < 0) return std::nullopt;
  return TPointF(pointer.x, pointer.y);
}

bool CEngineLinkPointer::IsClicked() { return m_engine.GetInput().isDecide(1); }

MessageLayerMaker MakeLinkableLayerMaker(std::shared_ptr<ILinkPointer> pointer) {
  // The lambda captures the shared pointer, so every layer it makes reads the same pointer object.
  return [pointer](std::shared_ptr<CFontRenderer> fonts, std::shared_ptr<ILayerFactory> graphics,
                   std::shared_ptr<IAnimationService> animation, int32_t charset) {
    return std::make_shared<CLinkableTextLayer>(std::move(fonts), std::move(graphics),
                                                std::move(animation), charset, pointer);
  };
}

// --- CTextLinks ---------------------------------------------------------------

CTextLinks::CTextLinks(IEngineContext& engine, CEngineServices& services, CMessageLayers& layers,
                       CTextTags& tags, std::shared_ptr<CLayerTree> tree)
    : m_engine(engine),
      m_services(services),
      m_layers(layers),
      m_tags(tags),
      m_tree(std::move(tree)),
      m_pointer(std::make_shared<CEngineLinkPointer>(engine)) {
  // Without a tree the glyph gets null factory and images; Show and Hide return early in that
  // case.
  m_glyph = std::make_unique<CClickWaitGlyph>(m_tree ? m_tree->GetFactory() : nullptr,
                                              m_tree ? m_tree->GetImages() : nullptr);
  CBacklogHost host;
  host.make_layer = [this] { return MakeDisplayLayer(); };
  host.apply_layout_block = [](CLinkableTextLayer& layer, const CScriptBlock& block) {
    ApplyLayoutBlock(layer, block);
  };
  host.play_voice = [this](const CScriptBlock& block) {
    if (m_services.sound) m_services.sound->PlayVoice(block);
  };
  // Answers 0 by 0 when there is no stage service or it gives no screen state.
  host.screen_size = [this] {
    std::optional<CScreenState> screen;
    if (m_services.stage) screen = m_services.stage->GetScreenState();
    return screen ? std::pair<float, float>(static_cast<float>(screen->width),
                                            static_cast<float>(screen->height))
                  : std::pair<float, float>(0.0f, 0.0f);
  };
  host.effects = [this](std::string_view type) -> TextTweenList* {
    // operator[] creates an empty tween list for an unknown type, so the answer is never null.
    return &m_layers.GetBacklogTweens()[std::string(type)];
  };
  m_backlog = std::make_shared<CBackLog>(std::move(host));
}

CTextLinks::~CTextLinks() = default;

void CTextLinks::Register() {
  IEngineContext& e = m_engine;
  // The bool is true while recorded tags are replayed; link and /link record themselves only when
  // it is false, so a rebuild adds no duplicates.
  e.RegisterTag("link", [this](const CScriptBlock& b, bool r) { Link(b, r); });
  e.RegisterTag("/link", [this](const CScriptBlock& b, bool r) {
    if (CLinkableTextLayer* layer = CurrentLinkLayer(b)) {
      layer->EndLink();
      if (!r) m_tags.Record(b);
    }
  });
  // linkreset and linkenable do the same thing.
  for (const char* name : {"linkreset", "linkenable"}) {
    e.RegisterTag(name, [this](const CScriptBlock& b, bool) {
      if (CLinkableTextLayer* layer = CurrentLinkLayer(b)) layer->EnableLinks();
    });
  }
  e.RegisterTag("linkdisable", [this](const CScriptBlock& b, bool) {
    if (CLinkableTextLayer* layer = CurrentLinkLayer(b)) layer->DisableLinks();
  });
  e.RegisterTag("backloglayer", [this](const CScriptBlock& b, bool) { BacklogLayer(b); });
  e.RegisterTag("writebacklog", [this](const CScriptBlock& b, bool) {
    m_tags.SetBacklogWrite(Flag(b, "mode"));
  });
  e.RegisterTag("glyph", [this](const CScriptBlock& b, bool) { Glyph(b); });
  e.RegisterTag("backlog", [this](const CScriptBlock& b, bool) { Backlog(b); });
  // Pages handed to the text tags' page sink go to AddPage and on into the backlog.
  m_tags.SetPageSink([this](const std::string& name, CMessageLayer& layer,
                            const std::string& annotation) { AddPage(name, layer, annotation); });
}

CLinkableTextLayer* CTextLinks::CurrentLinkLayer(const CScriptBlock& block) {
  CMessageLayer* current = m_layers.CurrentIfAny();
  auto* layer = current ? dynamic_cast<CLinkableTextLayer*>(current->layer.get()) : nullptr;
  // Reported at level 1 and the tag is then ignored.
  if (layer == nullptr) m_engine.ReportTagErrorText(1, block, kNoMessageLayerMessage);
  return layer;
}

void CTextLinks::Link(const CScriptBlock& block, bool rebuilding) {
  CLinkableTextLayer* layer = CurrentLinkLayer(block);
  if (layer == nullptr) return;
  // A copy, so "file" can default to the script file where the link tag was read.
  CScriptBlock handler = block;
  if (!handler.Has("file")) handler.SetString("file", m_engine.GetCurrentFile());
  IEngineContext* engine = &m_engine;
  // The engine is captured by pointer and the handler by value, so the action stays usable after
  // the tag block is gone.
  auto action = [engine, handler] { engine->RunEventHandler(handler); };
  // A missing type counts as "0", a plain link; "1" adds colors read as hex; any other type starts
  // no link, though the handler is still recorded.
  const std::string type = block.Has("type") ? block.GetString("type") : "0";
  if (type == "0") {
    layer->BeginLink(action);
  } else if (type == "1") {
    layer->BeginLink(action, {ParseHex(block.GetString("color")),
                              ParseHex(block.GetString("shadowcolor")),
                              ParseHex(block.GetString("outlinecolor"))});
  }
  if (!rebuilding) m_tags.Record(handler);
}

void CTextLinks::ApplyLayoutBlock(CTextLayer& layer, const CScriptBlock& block) {
  const std::string& name = block.GetName();
  // Block names other than these three are ignored.
  if (name == "prohibit") {
    CTextLayer::CharSet head;
    CTextLayer::CharSet foot;
    for (std::string& c : SplitChars(layer, block.GetString("head"))) head.insert(std::move(c));
    for (std::string& c : SplitChars(layer, block.GetString("foot"))) foot.insert(std::move(c));
    layer.SetProhibit(head, foot);
  } else if (name == "indent") {
    const std::vector<std::string> chars = SplitChars(layer, block.GetString("pair"));
    CTextLayer::IndentMap pairs;
    // Characters pair up two at a time: "()[]" maps ( to ) and [ to ], and an odd last character
    // is dropped.
    for (size_t i = 0; i + 1 < chars.size(); i += 2) pairs[chars[i]] = chars[i + 1];
    layer.SetIndent(pairs, block.GetInt("range", 0), Flag(block, "nest"));
  } else if (name == "wordparts") {
    CTextLayer::CharSet parts;
    for (std::string& c : SplitChars(layer, block.GetString("parts"))) parts.insert(std::move(c));
    layer.SetWordParts(parts);
  }
}

// --- click-wait glyph ---------------------------------------------------------

void CTextLinks::Glyph(const CScriptBlock& block) {
  // Glyph settings are kept per message layer name.
  m_glyph->GetInfo(m_layers.GetCurrentName()).Apply(block);
}

void CTextLinks::Show() {
  if (!m_tree) return;
  const CScriptBlock* next = m_engine.GetNextBlock();
  // A null next block counts as not a page end.
  const bool page_end = next != nullptr && next->GetName() == "rp";
  CMessageLayer* current = m_layers.CurrentIfAny();
  m_glyph->Show(*m_tree, m_layers.GetCurrentName(), current ? current->layer.get() : nullptr,
                page_end);
}

void CTextLinks::Hide() {
  if (!m_tree) return;
  CMessageLayer* current = m_layers.CurrentIfAny();
  m_glyph->Hide(*m_tree, m_layers.GetCurrentName(), current ? current->layer.get() : nullptr);
}

// --- backlog tags -------------------------------------------------------------

void CTextLinks::AddPage(const std::string& name, CMessageLayer& layer,
                         const std::string& annotation) {
  CBacklogPageSource source;
  // The source points into the layer's page state rather than copying it; layout states the page
  // start lacks stay null.
  source.blocks = &layer.page.blocks;
  source.start_stack = &layer.page.start.properties;
  if (layer.page.start.prohibit) source.prohibit = &*layer.page.start.prohibit;
  if (layer.page.start.indent) source.indent = &*layer.page.start.indent;
  if (layer.page.start.wordparts) source.wordparts = &*layer.page.start.wordparts;
  // The cast gives nullptr for a layer that cannot hold links.
  m_backlog->AddPage(source, dynamic_cast<CLinkableTextLayer*>(layer.layer.get()), m_include_font,
                     annotation);
}

void CTextLinks::Backlog(const CScriptBlock& block) {
  // Each setting changes only when its key is present, unlike the icon info below.
  if (block.Has("allow")) m_engine.SetBacklogAllowed(Flag(block, "allow"));
  if (block.Has("includefont")) m_include_font = Flag(block, "includefont");
  if (block.Has("messagelayer")) {
    m_backlog_layer = block.GetString("messagelayer");
    if (m_layers.Find(m_backlog_layer) == nullptr) {
      // Made now; the current layer stays current.
      CMessageLayer* before = m_layers.CurrentIfAny();
      const std::string current = m_layers.GetCurrentName();
      m_layers.Select(m_backlog_layer, 0);
      // If no layer was current before, the new layer stays selected.
      if (before != nullptr) m_layers.Select(current, 0);
    }
  }
  // Every backlog tag rewrites the current layer's icon: without a "layer" key the icon is turned
  // off.
  CIconInfo& icon = m_icons[m_layers.GetCurrentName()];
  icon.on = block.Has("layer");
  icon.layer = icon.on ? block.GetString("layer") : std::string();
  if (block.Has("hide")) m_hide_list = SplitList(block.GetString("hide"));
  if (Flag(block, "clear")) m_backlog->Clear();
}

void CTextLinks::ResetSettings() {
  m_hide_list.clear();
  m_backlog_layer.clear();
  m_icons.clear();
  // The layer tree is rebuilt after this, so the bound layer is gone with it.
  m_bound_id.clear();
}

void CTextLinks::BacklogLayer(const CScriptBlock& block) {
  CVelmoraVariables& variables = m_engine.GetVariables();
  if (block.Has("write")) m_tags.SetBacklogWrite(Flag(block, "write"));
  if (block.Has("includefont")) m_include_font = Flag(block, "includefont");
  // Binding needs a tree. A non-"0" bind with an id puts a direct CVelmoraLayer showing the
  // backlog under the root at that id, and a second bind while bound is ignored; bind "0" removes
  // it, closes paged mode and resets the scroll.
  if (block.Has("bind") && m_tree) {
    if (block.GetString("bind") != "0") {
      if (m_bound_id.empty() && block.Has("id")) {
        m_bound_id = block.GetString("id");
        auto wrapper = std::make_shared<CVelmoraLayer>(m_tree->GetFactory(), m_tree->GetImages(),
                                                       m_backlog, false);
        wrapper->SetDirect(true);
        m_tree->GetRoot()->SetChild(m_bound_id, wrapper);
      }
    } else if (!m_bound_id.empty()) {
      m_tree->GetRoot()->SetChild(m_bound_id, nullptr);
      m_bound_id.clear();
      m_backlog->ClosePaged();
      m_backlog->ResetScroll();
    }
  }
  if (Flag(block, "clear") && m_backlog->GetDisplayedMin() < 0 && !m_backlog->IsPagedOpen()) {
    m_backlog->Clear();
  }
  // A missing key gives nullopt rather than 0.
  auto margin = [&block](std::string_view key) -> std::optional<float> {
    if (!block.Has(key)) return std::nullopt;
    return static_cast<float>(block.GetReal(key));
  };
  m_backlog->SetMargins(margin("set_margin_top"), margin("set_margin_middle"),
                        margin("set_margin_bottom"));
  const CBacklogPages& pages = m_backlog->GetPages();
  // Each get_* key names the variable to receive the value, which is written only when that key is
  // present.
  auto put = [&variables, &block](std::string_view key, int32_t value) {
    if (block.Has(key)) variables.SetInt(block.GetString(key), value);
  };
  put("get_page_size", static_cast<int32_t>(pages.GetCount()));
  put("get_displayed_page_min", m_backlog->GetDisplayedMin());
  put("get_displayed_page_max", m_backlog->GetDisplayedMax());
  put("get_scroll_max", static_cast<int32_t>(m_backlog->GetScrollMax()));
  if (block.Has("page")) {
    const int32_t page = block.GetInt("page");
    // An out-of-range page writes neither the annotation nor the offset.
    if (page >= 0 && static_cast<size_t>(page) < pages.GetCount()) {
      const CBacklogPage& entry = pages.GetPage(static_cast<size_t>(page));
      if (block.Has("get_page_annotation")) {
        variables.SetString(block.GetString("get_page_annotation"), entry.annotation);
      }
      put("get_page_offset", entry.offset);
    }
  }
}

// --- backlog mode -------------------------------------------------------------

std::shared_ptr<CLinkableTextLayer> CTextLinks::MakeDisplayLayer() {
  // A layer like the backlog's message layer, outside the table of layers.
  CMessageLayer* model = m_layers.Find(m_backlog_layer);
  // Falls back to the current layer when the named backlog layer does not exist, and answers
  // nullptr when there is neither; the new layer copies the model's renderer, graphics, animation
  // and property.
  if (model == nullptr) model = m_layers.CurrentIfAny();
  if (model == nullptr) return nullptr;
  auto layer = std::make_shared<CLinkableTextLayer>(model->layer->GetFontRenderer(),
                                                    model->layer->GetGraphics(),
                                                    model->layer->GetAnimation(),
                                                    m_layers.GetCharset(), m_pointer);
  layer->SetProperty(model->layer->GetProperty());
  return layer;
}

bool CTextLinks::Open() {
  CMessageLayer* display = m_layers.Find(m_backlog_layer);
  auto layer = display ? std::dynamic_pointer_cast<CLinkableTextLayer>(display->layer) : nullptr;
  // Backlog mode needs a link-capable layer under the backlog layer's name.
  if (!layer || m_backlog->OpenPaged(layer)) return false;
  if (m_services.stage) {
    for (const std::string& name : m_hide_list) m_services.stage->FadeLayer(name, true);
  }
  // A current layer other than the display loses its links, stops its appear tweens and runs its
  // hide tweens; Close reverses this with the show tweens.
  if (CMessageLayer* current = m_layers.CurrentIfAny(); current && current->layer != layer) {
    if (auto* links = dynamic_cast<CLinkableTextLayer*>(current->layer.get())) {
      links->DisableLinks();
    }
    current->layer->StopAppearTweensAndInvalidate();
    current->layer->ShowText(current->Tweens(kTweenListHide), false);
  }
  return true;
}

bool CTextLinks::Process(bool previous_page, bool next_page) {
  // A previous-page request wins when both are set; neither answers false.
  if (previous_page) return m_backlog->TurnPage(true, true);
  if (next_page) return m_backlog->TurnPage(false, true);
  return false;
}

void CTextLinks::Close() {
  if (m_services.stage) {
    // FadeLayer gets false here where Open passed true, bringing the hidden layers back.
    for (const std::string& name : m_hide_list) m_services.stage->FadeLayer(name, false);
  }
  if (CMessageLayer* current = m_layers.CurrentIfAny()) {
    if (auto* links = dynamic_cast<CLinkableTextLayer*>(current->layer.get())) {
      links->EnableLinks();
    }
    current->layer->StopAppearTweensAndInvalidate();
    current->layer->ShowText(current->Tweens(kTweenListShow), false);
  }
  m_backlog->ClosePaged();
}

void CTextLinks::SetBacklogLayerVisible(bool visible) {
  // The frame loop hides every message layer while the backlog is open;
  // the one that shows the pages stays.
  if (visible) {
    // Only ever shows the layer; false leaves it alone and just fades the icon.
    if (CMessageLayer* display = m_layers.Find(m_backlog_layer)) display->layer->SetVisible(true);
  }
  FadeIcon(visible);
}

void CTextLinks::FadeIcon(bool in) {
  // Nothing happens without an entry for the current layer, with the icon off, or with an empty
  // layer name. Open passes true to FadeLayer to hide layers, so `in` is inverted.
  auto found = m_icons.find(m_layers.GetCurrentName());
  if (found == m_icons.end() || !found->second.on || found->second.layer.empty()) return;
  if (m_services.stage) m_services.stage->FadeLayer(found->second.layer, !in);
}

std::optional<int32_t> CTextLinks::GetPageCount() {
  // Always answers a value, 0 for an empty backlog.
  return static_cast<int32_t>(m_backlog->GetPages().GetCount());
}

std::optional<std::vector<std::string>> CTextLinks::GetPageTags(int32_t page, bool all_font) {
  const CBacklogPages& pages = m_backlog->GetPages();
  if (page < 0 || static_cast<size_t>(page) >= pages.GetCount()) return std::nullopt;
  std::vector<std::string> tags;
  // With all_font the page's starting font properties come first as font tags, so the tags replay
  // with that font state.
  if (all_font) {
    for (const CFontProperty& property : pages.GetStartState(static_cast<size_t>(page)).properties) {
      tags.push_back(FontTag(property).ToString());
    }
  }
  for (const CScriptBlock& block : pages.GetBlocks(static_cast<size_t>(page))) {
    tags.push_back(block.ToString());
  }
  return tags;
}

// --- registration -------------------------------------------------------------

std::shared_ptr<CTextLinks> RegisterLinkTags(IEngineContext& engine, CEngineServices& services,
                                             CTextSubsystem& text,
                                             std::shared_ptr<CLayerTree> tree) {
  // The text subsystem must already have its layers and tags, since both are dereferenced.
  auto links = std::make_shared<CTextLinks>(engine, services, *text.GetLayers(), *text.GetTags(),
                                            std::move(tree));
  links->Register();
  // The same object serves as the text subsystem's click-wait glyph and as the backlog service.
  text.SetClickWaitGlyph(links);
  services.backlog = links;
  return links;
}

}  // namespace velmora
