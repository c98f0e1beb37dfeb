/*
 * Implements the text tag handlers, which act on the current message layer of a CMessageLayers.
 * Register binds each tag name to a lambda. Each handler edits the current CMessageLayer's text
 * layer, its font property stack or its layout blocks, and, unless rebuilding, appends its block
 * to the page record; PageClear hands that record to the backlog sink and then resets it. Text is
 * cleaned of bytes that are invalid in the layer charset before layout, and text that overflows is
 * queued again behind a page break. ruby and /ruby gather the prints between them into one block
 * placed at /ruby, and chgmsg and /chgmsg switch layers through a name stack.
 */
#include "text/text_tags.h"

#include <algorithm>
#include <cstdlib>

#include "animation/easing.h"
#include "fonts/glyph_painter.h"
#include "storage/encoding.h"
#include "variables/velmora_variables.h"

namespace velmora {
namespace {

// An absent parameter gives the fallback; any present value other than "0" is true.
bool Flag(const CScriptBlock& block, std::string_view name, bool fallback) {
  if (!block.Has(name)) return fallback;
  return block.GetString(name) != "0";
}

// Shift_JIS lead and trail byte ranges. A lead byte forms a two-byte character only when a trail
// byte follows it.
bool IsShiftJisLead(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool IsShiftJisTrail(uint8_t c) { return (c >= 0x40 && c <= 0x7E) || (c >= 0x80 && c <= 0xFC); }

// The length of the UTF-8 character at `text`, 0 when the bytes there form none.
size_t Utf8Length(std::string_view text) {
  const auto c = static_cast<uint8_t>(text[0]);
  size_t length = 0;
  uint8_t low = 0x80, high = 0xBF;
  // ASCII is one byte. C0, C1, F5 to FF and a lone continuation byte never start a character and
  // fall through to 0.
  if (c < 0x80) return 1;
  if (c >= 0xC2 && c <= 0xDF) {
    length = 2;
  } else if (c >= 0xE0 && c <= 0xEF) {
    length = 3;
    // The narrowed second-byte ranges follow UTF-8: after E0 and F0 they exclude overlong forms,
    // after ED the surrogate range, and after F4 code points above U+10FFFF.
    if (c == 0xE0) low = 0xA0;
    if (c == 0xED) high = 0x9F;
  } else if (c >= 0xF0 && c <= 0xF4) {
    length = 4;
    if (c == 0xF0) low = 0x90;
    if (c == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // A character cut off at the end of the text counts as invalid.
  if (text.size() < length) return 0;
  const auto second = static_cast<uint8_t>(text[1]);
  if (second < low || second > high) return 0;
  for (size_t i = 2; i < length; ++i) {
    const auto next = static_cast<uint8_t>(text[i]);
    if (next < 0x80 || next > 0xBF) return 0;
  }
  return length;
}

// Accepts an optional "entire" prefix. For example, "entirealpha" gives entire true and the index
// of "alpha" in kNames (2). An unknown name gives kTextTweenNone, and entire is reset to false
// even when the prefix was there.
int32_t TweenTarget(std::string_view name, bool& entire) {
  static const char* const kNames[] = {"left", "top", "alpha", "xscale", "yscale", "rotate"};
  entire = name.substr(0, 6) == "entire";
  const std::string_view rest = entire ? name.substr(6) : name;
  for (int32_t i = 0; i < 6; ++i) {
    if (rest == kNames[i]) return i;
  }
  entire = false;
  return kTextTweenNone;
}

}  // namespace

CTextTags::CTextTags(IEngineContext& engine, CMessageLayers& layers)
    : m_engine(engine), m_layers(layers) {}

// Other charsets pass through unchanged and are never flagged. An invalid byte is dropped alone
// and scanning resumes at the next byte. In Shift_JIS, for example, the bytes 0x82 0x20 lose 0x82,
// keep 0x20 and set bad.
std::string CTextTags::CleanText(std::string_view text, int32_t charset, bool& bad) {
  bad = false;
  if (charset != kEncodingUtf8 && charset != kEncodingShiftJis) return std::string(text);
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    size_t length = 1;
    if (charset == kEncodingUtf8) {
      length = Utf8Length(text.substr(pos));
    } else if (IsShiftJisLead(static_cast<uint8_t>(text[pos]))) {
      // In Shift_JIS, a byte that is not a lead byte is kept as a one-byte character.
      length = pos + 1 < text.size() && IsShiftJisTrail(static_cast<uint8_t>(text[pos + 1])) ? 2 : 0;
    }
    if (length == 0) {
      bad = true;
      ++pos;
      continue;
    }
    out.append(text.substr(pos, length));
    pos += length;
  }
  return out;
}

void CTextTags::Record(const CScriptBlock& block) {
  // Appends to whichever layer is current at the moment of the call.
  m_layers.Current().page.blocks.push_back(block);
}

// True when the stack is empty or its top has overflow 0. In that case Print and EndRuby queue
// what did not fit again instead of dropping it.
bool CTextTags::KeepsOverflow() {
  const CMessageLayer& current = m_layers.Current();
  return current.properties.empty() || current.properties.back().overflow == 0;
}

void CTextTags::QueuePageBreak(const CScriptBlock& again) {
  const int32_t line = again.GetLine();
  // Queues an "@" block, an "rp" block and a copy of the given block, all at that block's script
  // line, so the retry runs only after the page is cleared.
  m_engine.QueueNext({std::make_shared<CScriptBlock>("@", line),
                      std::make_shared<CScriptBlock>("rp", line),
                      std::make_shared<CScriptBlock>(again)});
}

std::vector<std::string> CTextTags::SplitChars(std::string_view text) const {
  std::vector<std::string> chars;
  const int32_t charset = m_layers.GetCharset();
  for (size_t pos = 0; pos < text.size();) {
    // Each character's byte length comes from its first byte. Clamping it between 1 and the bytes
    // left keeps the loop advancing and inside the text, so a lone lead byte at the end becomes a
    // one-byte entry.
    size_t length = static_cast<size_t>(CharacterLength(charset, static_cast<uint8_t>(text[pos])));
    length = std::clamp<size_t>(length, 1, text.size() - pos);
    chars.emplace_back(text.substr(pos, length));
    pos += length;
  }
  return chars;
}

void CTextTags::Register() {
  IEngineContext& e = m_engine;
  // Each handler gets the block and whether the page is being rebuilt. Handlers that drop the flag
  // never record their block.
  e.RegisterTag("print", [this](const CScriptBlock& b, bool r) { Print(b, r); });
  e.RegisterTag("rt", [this](const CScriptBlock& b, bool r) {
    m_layers.Current().layer->NewLine(Flag(b, "omitblankline", false));
    if (!r) Record(b);
  });
  e.RegisterTag("rp", [this](const CScriptBlock& b, bool r) { PageClear(b, r); });
  for (const char* name : {"scein", "sceout"}) {
    const bool show = std::string_view(name) == "scein";
    // One lambda is made per name. show is captured by value, so scein uses the show tweens and
    // sceout the hide tweens.
    e.RegisterTag(name, [this, show](const CScriptBlock& b, bool r) {
      CMessageLayer& current = m_layers.Current();
      // Running appear tweens are stopped before the scene tweens start.
      current.layer->StopAppearTweensAndInvalidate();
      current.layer->ShowText(current.Tweens(show ? kTweenListShow : kTweenListHide), false);
      if (!r) Record(b);
    });
  }
  // Changes only the default property that fontinit and new layers start from. No layer is touched
  // and nothing is recorded.
  e.RegisterTag("fontdefault", [this](const CScriptBlock& b, bool) {
    ApplyProperty(b, m_layers.GetDefault(), nullptr);
  });
  e.RegisterTag("fontinit", [this](const CScriptBlock& b, bool r) {
    CMessageLayer& current = m_layers.Current();
    // Resets both the layer's drawn property and its stack to a single copy of the default.
    current.layer->SetProperty(m_layers.GetDefault());
    current.properties.assign(1, m_layers.GetDefault());
    if (!r) Record(b);
  });
  e.RegisterTag("font", [this](const CScriptBlock& b, bool r) { Font(b, r); });
  e.RegisterTag("/font", [this](const CScriptBlock& b, bool r) { EndFont(b, r); });
  e.RegisterTag("scetween", [this](const CScriptBlock& b, bool) { SceneTween(b); });
  e.RegisterTag("prohibit", [this](const CScriptBlock& b, bool r) { Prohibit(b, r); });
  e.RegisterTag("indent", [this](const CScriptBlock& b, bool r) { Indent(b, r); });
  e.RegisterTag("wordparts", [this](const CScriptBlock& b, bool r) { WordParts(b, r); });
  e.RegisterTag("ruby", [this](const CScriptBlock& b, bool r) {
    CMessageLayers::CRuby& ruby = m_layers.GetRuby();
    // A second ruby while one is open is reported and ignored. Otherwise the collected base is
    // cleared and the opening block is kept for /ruby, which records it; it is not recorded here.
    if (ruby.open) {
      m_engine.ReportTagErrorText(1, b, kRubyTwiceMessage);
      return;
    }
    ruby.open = true;
    ruby.base.clear();
    ruby.text = b.GetString("text");
    ruby.opening = b;
  });
  e.RegisterTag("/ruby", [this](const CScriptBlock& b, bool r) { EndRuby(b, r); });
  e.RegisterTag("chgmsg", [this](const CScriptBlock& b, bool) { ChangeLayer(b); });
  e.RegisterTag("/chgmsg", [this](const CScriptBlock& b, bool) { EndChangeLayer(b); });
}

void CTextTags::Print(const CScriptBlock& block, bool rebuilding) {
  CMessageLayers::CRuby& ruby = m_layers.GetRuby();
  // Inside an open ruby the text only grows the ruby base; it is laid out and recorded at /ruby.
  if (ruby.open) {
    ruby.base += block.GetString("data");
    return;
  }
  // While debug skipping, no text is laid out, but the block is still recorded so the page record
  // stays complete.
  if (!m_engine.IsDebugSkipping()) {
    bool bad = false;
    const std::string text = CleanText(block.GetString("data"), m_layers.GetCharset(), bad);
    if (bad) m_engine.ReportTagError(2, block, kBadCharacterMessage, block.GetString("data").c_str());
    CTextLayer& layer = *m_layers.Current().layer;
    // Taken before AddText: true when nothing has been placed on the page yet.
    const bool empty_page = layer.GetCharCount() == 0 && layer.GetCurrentY() == 0;
    size_t rest = 0;
    // rest is the byte offset of the first byte not placed. With "ABCDEF" and room for "ABC", rest
    // is 3: "DEF" is queued behind a page break and "ABC" is recorded.
    const int32_t result = layer.AddText(text, rest);
    // A block too wide for any single line is reported and dropped without being recorded.
    if (result == kTextTooWide) {
      m_engine.ReportTagError(2, block, kTextTooWideMessage, text.substr(rest).c_str());
      return;
    }
    if (result == kTextOverflow) {
      m_engine.ReportTagError(2, block, kTextOverflowMessage, text.substr(rest).c_str());
      m_engine.GetVariables().SetInt("s.overflowed", 1);
      // What does not fit on an empty page never will: it is dropped rather
      // than waited for page after page.
      if (KeepsOverflow() && !(empty_page && rest == 0)) {
        CScriptBlock again(block);
        again.SetString("data", text.substr(rest));
        QueuePageBreak(again);
      }
      // Only the placed part is recorded, so a rebuild of this page does not repeat the queued
      // remainder.
      if (!rebuilding && rest > 0) {
        CScriptBlock placed(block);
        placed.SetString("data", text.substr(0, rest));
        Record(placed);
      }
      return;
    }
  }
  if (!rebuilding) Record(block);
}

void CTextTags::PageClear(const CScriptBlock& block, bool rebuilding) {
  CMessageLayer& current = m_layers.Current();
  // While rebuilding, the page record and start are kept and only the text is cleared.
  if (!rebuilding) {
    // The sink gets the page before its record is cleared. The block's backlog parameter overrides
    // the SetBacklogWrite default.
    if (Flag(block, "backlog", m_backlog_write) && m_page_sink) {
      m_page_sink(m_layers.GetCurrentName(), current,
                  m_engine.GetVariables().GetString("s.backlog.annotation"));
    }
    current.page.blocks.clear();
    // The next page starts from the layout blocks and the property stack in force now, so a
    // rebuild of that page can restore them.
    current.page.start = current.layout;
    current.page.start.properties = current.properties;
  }
  // While skipping, the text is cleared at once, without the out tweens.
  if (m_engine.IsSkipping()) {
    current.layer->ClearText();
  } else {
    current.layer->ClearText(current.Tweens(kTweenListOut));
  }
}

void CTextTags::ApplyProperty(const CScriptBlock& block, CFontProperty& property,
                              CTextLayer* layer) {
  // The previous values are saved so that an out-of-range value from the block can be put back.
  const int32_t size = property.size;
  const int32_t rubysize = property.rubysize;
  const int32_t outline = property.outline;
  const int32_t shadow = property.shadow;
  const int32_t rubyoutline = property.rubyoutline;
  const int32_t rubyshadow = property.rubyshadow;
  property.SetFromParameters(block.GetParameters());
  // Sizes are checked only when the block sets them: size must be 1 to 255 and rubysize 0 to 255.
  if (block.Has("size") && (property.size < 1 || property.size > 255)) {
    m_engine.ReportTagError(2, block, kFontSizeMessage, property.size);
    property.size = size;
  }
  if (block.Has("rubysize") && (property.rubysize < 0 || property.rubysize > 255)) {
    m_engine.ReportTagError(2, block, kFontSizeMessage, property.rubysize);
    property.rubysize = rubysize;
  }
  // Outlines and shadows wider than half the glyph cost time and atlas room
  // out of all proportion: refused, or narrowed when a smaller size made
  // the kept value too wide.
  const auto bound = [&](int32_t& value, int32_t previous, int32_t glyph_size,
                         const char* message) {
    // The widest allowed effect depends on the glyph size in force after the change. Suppose it is
    // 4 and the block asks for outline 6: the previous value is restored but clamped, so a
    // previous 3 stays 3 and a previous 6 becomes 4.
    const int32_t widest = GetMaxGlyphEffect(glyph_size);
    if (value >= 0 && value <= widest) return;
    m_engine.ReportTagError(1, block, message, value, widest);
    value = std::clamp(previous, 0, widest);
  };
  bound(property.outline, outline, property.size, kFontOutlineMessage);
  bound(property.shadow, shadow, property.size, kFontShadowMessage);
  // Ruby effects are bounded by the ruby size, not the main size.
  bound(property.rubyoutline, rubyoutline, property.rubysize, kFontOutlineMessage);
  bound(property.rubyshadow, rubyshadow, property.rubysize, kFontShadowMessage);
  // fontdefault passes no layer and stops here.
  if (layer == nullptr) return;
  layer->SetProperty(property);
  // A true result from SelectFont is reported with kFontFaceMessage. The property keeps the face
  // either way.
  if (block.Has("face") && layer->SelectFont(property.face, property.size)) {
    m_engine.ReportTagError(2, block, kFontFaceMessage, property.face.c_str());
  }
  if (block.Has("rubyface") && layer->SelectFont(property.rubyface, property.rubysize)) {
    m_engine.ReportTagError(2, block, kFontFaceMessage, property.rubyface.c_str());
  }
}

void CTextTags::Font(const CScriptBlock& block, bool rebuilding) {
  CMessageLayer& current = m_layers.Current();
  // The new entry starts from the layer's drawn property, so parameters the block leaves out stay
  // as they are.
  CFontProperty property = current.layer->GetProperty();
  // The layer holds no overflow: the new entry keeps the one in force.
  property.overflow = current.properties.empty() ? 0 : current.properties.back().overflow;
  ApplyProperty(block, property, current.layer.get());
  // stack defaults to on, so each font pushes an entry for /font to pop. stack=0 replaces the top
  // instead, so such tags need no /font. An empty stack always gets a push.
  if (current.properties.empty() || Flag(block, "stack", true)) {
    current.properties.push_back(property);
  } else {
    current.properties.back() = property;
  }
  if (!rebuilding) Record(block);
}

void CTextTags::EndFont(const CScriptBlock& block, bool rebuilding) {
  CMessageLayer& current = m_layers.Current();
  // The bottom entry is what the layer falls back to and is never popped. An unmatched /font is
  // reported and not recorded.
  if (current.properties.size() < 2) {
    m_engine.ReportTagErrorText(3, block, kFontPairMessage);
    return;
  }
  current.properties.pop_back();
  current.layer->SetProperty(current.properties.back());
  if (!rebuilding) Record(block);
}

void CTextTags::SceneTween(const CScriptBlock& block) {
  // The type selects one of the current layer's four tween lists or one of the four shared backlog
  // lists; any other type is ignored.
  const std::string& type = block.GetString("type");
  TextTweenList* list = nullptr;
  bool appear = false;
  for (const char* name : {kTweenListIn, kTweenListOut, kTweenListShow, kTweenListHide}) {
    if (type == name) list = &m_layers.Current().tweens[type];
  }
  for (const char* name : {"backlog_down_in", "backlog_down_out", "backlog_up_in", "backlog_up_out"}) {
    if (type == name) list = &m_layers.GetBacklogTweens()[type];
  }
  if (list == nullptr) return;
  // Lists that bring text in (in, show and the two backlog in lists) mark their tweens as
  // appearing.
  appear = type == kTweenListIn || type == kTweenListShow || type == "backlog_down_in" ||
           type == "backlog_up_in";
  const std::string& mode = block.GetString("mode");
  // init empties the list and only add appends; any other mode does nothing.
  if (mode == "init") {
    list->clear();
    return;
  }
  if (mode != "add") return;
  CTextTween tween;
  tween.target = TweenTarget(block.GetString("param"), tween.entire);
  tween.ease = EasingFromName(block.GetString("ease"));
  // diff is converted for its target: alpha from 0–255 to 0–1 (255 gives 1.0), and scales from
  // percent (50 gives 0.5). Other targets keep the value as given.
  double diff = std::strtod(block.GetString("diff").c_str(), nullptr);
  if (tween.target == kTextTweenAlpha) diff /= 255.0;
  if (tween.target == kTextTweenXScale || tween.target == kTextTweenYScale) diff /= 100.0;
  tween.diff = static_cast<float>(diff);
  tween.delay = block.GetInt("delay");
  // time falls back to msec when it is absent.
  tween.time = block.Has("time") ? block.GetInt("time") : block.GetInt("msec");
  tween.randomdelay = Flag(block, "randomdelay", false);
  tween.appear = appear;
  list->push_back(tween);
}

void CTextTags::Prohibit(const CScriptBlock& block, bool rebuilding) {
  CMessageLayer& current = m_layers.Current();
  CTextLayer::CharSet head, foot;
  // Characters are split by the layer charset, so each multi-byte character is a single set entry.
  for (std::string& c : SplitChars(block.GetString("head"))) head.insert(std::move(c));
  for (std::string& c : SplitChars(block.GetString("foot"))) foot.insert(std::move(c));
  current.layer->SetProhibit(head, foot);
  if (!rebuilding) Record(block);
  // The block is also kept in the layout, so PageClear carries it into the next page's start.
  current.layout.prohibit = block;
}

void CTextTags::Indent(const CScriptBlock& block, bool rebuilding) {
  CMessageLayer& current = m_layers.Current();
  const std::vector<std::string> chars = SplitChars(block.GetString("pair"));
  CTextLayer::IndentMap pairs;
  // Characters pair up in order, opening then closing. With "「」（）", 「 maps to 」 and （ to ）. An odd
  // last character is ignored.
  for (size_t i = 0; i + 1 < chars.size(); i += 2) pairs[chars[i]] = chars[i + 1];
  // range defaults to 0 and nest to off.
  current.layer->SetIndent(pairs, block.GetInt("range", 0), Flag(block, "nest", false));
  if (!rebuilding) Record(block);
  current.layout.indent = block;
}

void CTextTags::WordParts(const CScriptBlock& block, bool rebuilding) {
  CMessageLayer& current = m_layers.Current();
  CTextLayer::CharSet parts;
  for (std::string& c : SplitChars(block.GetString("parts"))) parts.insert(std::move(c));
  current.layer->SetWordParts(parts);
  if (!rebuilding) Record(block);
  current.layout.wordparts = block;
}

void CTextTags::EndRuby(const CScriptBlock& block, bool rebuilding) {
  CMessageLayers::CRuby& ruby = m_layers.GetRuby();
  // A /ruby without an open ruby is reported and ignored.
  if (!ruby.open) {
    m_engine.ReportTagErrorText(1, block, kRubyPairMessage);
    return;
  }
  CTextLayer& layer = *m_layers.Current().layer;
  bool bad = false;
  const std::string base = CleanText(ruby.base, m_layers.GetCharset(), bad);
  const std::string text = CleanText(ruby.text, m_layers.GetCharset(), bad);
  if (bad) m_engine.ReportTagError(2, block, kBadCharacterMessage, (ruby.base + ruby.text).c_str());
  // An empty base is reported but still laid out.
  if (base.empty()) m_engine.ReportTagError(2, block, kRubyWithoutBaseMessage, text.c_str());
  const bool empty_page = layer.GetCharCount() == 0 && layer.GetCurrentY() == 0;
  const int32_t result = layer.AddBlock(base, text);
  // When the block is too wide it is reported and the ruby is closed, so the whole group is
  // dropped.
  if (result == kTextTooWide) {
    m_engine.ReportTagError(2, block, kTextTooWideMessage, base.c_str());
    ruby.open = false;
    return;
  }
  if (result == kTextOverflow) {
    m_engine.ReportTagError(2, block, kTextOverflowMessage, base.c_str());
    m_engine.GetVariables().SetInt("s.overflowed", 1);
    // On overflow past a non-empty page, the ruby stays open with its base and /ruby is queued
    // again behind a page break, so the whole group is laid out on the next page. On an empty
    // page, or when overflow is not kept, the group is dropped.
    if (KeepsOverflow() && !empty_page) {
      QueuePageBreak(block);
      return;
    }
    ruby.open = false;
    return;
  }
  ruby.open = false;
  if (!rebuilding) {
    // The whole group goes to the page placed: its ruby, its base text (what
    // the prints inside collected) and its end, so that a replay shows the
    // base text under the ruby, and a page of ruby text alone is kept.
    Record(ruby.opening);
    Record(CScriptBlock(std::string(kPrintTag), "data", ruby.base, ruby.opening.GetLine()));
    Record(block);
  }
}

void CTextTags::ChangeLayer(const CScriptBlock& block) {
  // stack defaults to on, which pushes the current name so that /chgmsg can return to it.
  if (Flag(block, "stack", true)) m_layers.GetNameStack().push_back(m_layers.GetCurrentName());
  const std::string name =
      block.Has("id") ? block.GetString("id") : std::to_string(m_engine.NextRandom() % 65536);
  // For layered, absent gives 0, "0" gives -1 and any other value gives 1; Select receives this
  // mode.
  const int32_t mode = !block.Has("layered") ? 0 : (block.GetString("layered") == "0" ? -1 : 1);
  CMessageLayer& entry = m_layers.Select(name, mode);
  // A layer with an empty property stack is new, so it gets the default property and a page start
  // that matches it.
  if (entry.properties.empty()) {
    entry.layer->SetProperty(m_layers.GetDefault());
    entry.properties.push_back(m_layers.GetDefault());
    entry.page.start.properties = entry.properties;
  }
  m_engine.GetVariables().SetString("s.current_message_layer", name);
  m_engine.ReportTagError(3, block, kLayerChangedMessage, name.c_str());
  if (m_layer_changed) m_layer_changed();
}

void CTextTags::EndChangeLayer(const CScriptBlock& block) {
  // Returns to the last name pushed by a stacking chgmsg. With an empty stack it reports the
  // current layer and stays on it.
  std::vector<std::string>& names = m_layers.GetNameStack();
  if (names.empty()) {
    m_engine.ReportTagError(3, block, kChgmsgPairMessage, m_layers.GetCurrentName().c_str());
    return;
  }
  const std::string name = names.back();
  names.pop_back();
  // Always selected with mode 0, as a chgmsg without layered would be.
  m_layers.Select(name, 0);
  m_engine.GetVariables().SetString("s.current_message_layer", name);
  m_engine.ReportTagError(3, block, kLayerChangedMessage, name.c_str());
  if (m_layer_changed) m_layer_changed();
}

}  // namespace velmora
