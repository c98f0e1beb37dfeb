// CTextLayer: cutting text into units, making blocks and characters, and
// placing them into lines (wrapping, line-breaking rules, hanging
// punctuation, indentation, alignment).
#include <algorithm>

#include "fonts/font_renderer.h"
#include "layers/layer_factory.h"
#include "text/text_layer.h"

namespace velmora {
namespace {

// Only the unaccented ASCII letters count; without word parts, a run of them is kept together as
// one unit.
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Blocks that hold characters (the indent block and glyph holders do not).
size_t CountCharBlocks(const CTextOneLine& line) {
  // Used by PlaceBlock so that indent blocks and glyph holders do not count as text when deciding
  // on hanging or carrying blocks down.
  return static_cast<size_t>(std::count_if(
      line.GetBlocks().begin(), line.GetBlocks().end(),
      [](const CTextOneLine::BlockPtr& block) { return block->GetCharCount() > 0; }));
}

}  // namespace

// --- units ---------------------------------------------------------------------

int32_t CTextLayer::AddText(std::string_view text, size_t& rest) {
  size_t pos = 0;
  while (pos < text.size()) {
    const std::string_view here = text.substr(pos);
    // With no word parts, the unit is one character or a run of ASCII letters. For example, "Hi,
    // you" becomes "Hi", ",", " " and "you".
    const size_t first = CharLength(here);
    size_t length = first;
    if (m_word_parts.empty()) {
      if (first == 1 && IsAsciiLetter(here[0])) {
        while (length < here.size() && length < kMaxUnitBytes && IsAsciiLetter(here[length])) {
          ++length;
        }
      }
    } else if (m_word_parts.count(here.substr(0, first)) != 0) {
      while (length < here.size()) {
        const size_t next = CharLength(here.substr(length));
        // A unit is capped at kMaxUnitBytes; the character that would cross the cap starts the
        // next unit.
        if (length + next > kMaxUnitBytes || m_word_parts.count(here.substr(length, next)) == 0) {
          break;
        }
        length += next;
      }
    }
    const int32_t result = AddBlock(here.substr(0, length), "");
    if (result < 0) {
      // Units before the failing one stay placed, and rest points at the first byte of the failing
      // unit, so the caller can resume from there.
      rest = pos;
      return result;
    }
    pos += length;
  }
  rest = text.size();
  // The layer's total character count, not the number added by this call.
  return m_char_count;
}

int32_t CTextLayer::AddText(std::string_view text) {
  size_t rest = 0;
  return AddText(text, rest);
}

int32_t CTextLayer::AddBlock(std::string_view text, std::string_view ruby) {
  // A unit that is exactly a newline with no ruby ends the line instead of making a block.
  if (text == "\n" && ruby.empty()) {
    NewLine(false);
    return m_char_count;
  }
  // CreateBlock has already advanced m_char_count through InitChar. Restoring it on either failure
  // frees the indices the discarded block took.
  const int32_t count = m_char_count;
  std::shared_ptr<CTextOneBlock> block = CreateBlock(text, ruby);
  // This is cleared only after CreateBlock, so the first block after NewLine was made without the
  // prohibit flags and may start or end a line freely.
  m_line_broken = false;
  if (block->GetBlockWidth() > m_property.width) {
    m_char_count = count;
    return kTextTooWide;
  }
  if (PlaceBlock(block)) {
    m_char_count = count;
    return kTextOverflow;
  }
  m_laid_out = false;
  if (block->GetFlags() & kBlockOpensIndent) {
    // The character count of the current line already includes the opener. With limit 10, an
    // opener reaching character 11 does not indent.
    const bool over_limit =
        m_indent_limit != 0 && m_indent_limit < CurrentLine().GetCharCount();
    // While already indenting with nesting off, a further opener neither pushes an indent nor a
    // closer.
    const bool nested = !m_closers.empty() && !m_indent_nesting;
    if (!over_limit && !nested) {
      // The indent is the line width just after the opener, so wrapped lines line up under the
      // first character inside the bracket.
      m_indent_x.push_back(CurrentLine().GetLineWidth());
      // find cannot miss here, because kBlockOpensIndent is set only when CreateBlock found the
      // text in m_indent.
      m_closers.push_back(m_indent.find(text)->second);
    }
  } else if ((block->GetFlags() & kBlockClosesIndent) && !m_closers.empty()) {
    // Only the innermost indent closes. CreateBlock flags a closer only when it matches
    // m_closers.back().
    m_indent_x.pop_back();
    m_closers.pop_back();
  }
  return m_char_count;
}

// --- blocks and characters -----------------------------------------------------

bool CTextLayer::SelectFont(const std::string& face, int32_t size) {
  // Returning true means failure, so CreateBlock makes no characters and never reaches m_fonts
  // when there is no renderer.
  if (!m_fonts) return true;
  const bool bold = (m_property.style & kTextStyleBold) != 0;
  const bool italic = (m_property.style & kTextStyleItalic) != 0;
  const uint32_t wanted = (bold ? kStyleBold : 0) | (italic ? kStyleItalic : 0);
  const uint32_t current = m_fonts->GetStyle() & (kStyleBold | kStyleItalic);
  // Only a change of face, size or bold/italic calls SetFont, which also records or clears the
  // failed selection.
  if (m_fonts->GetFaceName() != face || m_fonts->GetSize() != size || current != wanted) {
    const bool failed = m_fonts->SetFont(face, size, bold, italic);
    m_failed_face = failed ? face : std::string();
    m_failed_size = failed ? size : -1;
    m_failed_style = wanted;
    return failed;
  }
  // With the selection unchanged, the result repeats the last outcome. Blocks after a failed face
  // also get no characters, while a face that succeeded gives false.
  return m_failed_size == size && m_failed_face == face && m_failed_style == wanted;
}

void CTextLayer::AddChars(CTextOneBlock& block, std::string_view text, bool is_ruby) {
  auto& chars = is_ruby ? block.GetRubyChars() : block.GetBaseChars();
  for (size_t pos = 0; pos < text.size();) {
    const std::string_view here = text.substr(pos);
    const size_t length = CharLength(here);
    // The code is decoded from exactly one character's bytes, as measured by CharLength.
    chars.push_back(CreateChar(m_fonts->DecodeChar(here.substr(0, length)), is_ruby));
    pos += length;
  }
}

std::shared_ptr<CTextOneBlock> CTextLayer::CreateBlock(std::string_view text,
                                                       std::string_view ruby) {
  auto block = std::make_shared<CTextOneBlock>();
  const CFontProperty& p = m_property;
  uint32_t flags = 0;
  // Flags are given only to blocks that hold a single character, so words and multi-character
  // units never take part in the prohibit or indent rules.
  if (!text.empty() && CharLength(text) == text.size()) {
    if (!m_line_broken) {
      if (m_line_start.count(text) != 0) flags |= kBlockNoLineStart;
      if (m_line_end.count(text) != 0) flags |= kBlockNoLineEnd;
    }
    if (m_indent.count(text) != 0) {
      flags |= kBlockOpensIndent;
    } else if (!m_closers.empty() && text == m_closers.back()) {
      flags |= kBlockClosesIndent;
    }
  }
  block->SetFlags(flags);
  const auto prepare = [this](int32_t shadow, int32_t outline) {
    m_fonts->SetUnderline((m_property.style & kTextStyleUnderline) != 0);
    m_fonts->SetStrikeout((m_property.style & kTextStyleStrikeout) != 0);
    m_fonts->SetVertical(m_property.vertical);
    m_fonts->SetShadowOffset(shadow);
    m_fonts->SetOutlineWidth(outline);
  };
  // The renderer's style settings are set again for each row, since base and ruby may differ in
  // shadow and outline.
  if (p.size > 0 && !text.empty() && !SelectFont(p.face, p.size)) {
    prepare(p.shadow, p.outline);
    AddChars(*block, text, false);
  }
  if (p.rubysize > 0 && !ruby.empty() && !SelectFont(p.rubyface, p.rubysize)) {
    prepare(p.rubyshadow, p.rubyoutline);
    AddChars(*block, ruby, true);
  }
  auto& base = block->GetBaseChars();
  auto& rubies = block->GetRubyChars();
  float base_sum = 0, ruby_sum = 0;
  for (const auto& c : base) base_sum += c->GetAdvance();
  for (const auto& c : rubies) ruby_sum += c->GetAdvance();
  // Each advance includes the kerning, so one kerning is taken off to leave the trailing gap out
  // of the comparison.
  const float b = base.empty() ? 0 : base_sum - p.kerning;
  const float r = rubies.empty() ? 0 : ruby_sum - p.rubykerning;
  // The narrower row is spread with equal gaps before, between and after.
  const auto place = [](std::vector<CTextOneBlock::CharPtr>& chars, float gap) {
    float x = gap;
    for (const auto& c : chars) {
      c->SetLeft(x);
      x += c->GetAdvance() + gap;
    }
  };
  // For example, base advances 20+20 give b 38 and ruby advances 4×10 give r 39. The width is the
  // ruby sum 40, with base gaps of (39−38)/3 ≈ 0.33 before, between and after.
  if (r > b) {
    block->SetBlockWidth(ruby_sum);
    place(rubies, 0);
    place(base, (r - b) / static_cast<float>(base.size() + 1));
  } else if (r < b) {
    block->SetBlockWidth(base_sum);
    place(base, 0);
    place(rubies, (b - r) / static_cast<float>(rubies.size() + 1));
  } else {
    block->SetBlockWidth(std::max(base_sum, ruby_sum));
    place(base, 0);
    place(rubies, 0);
  }
  const float ruby_band = static_cast<float>(p.rubysize + p.rubyshadow + 2 * p.rubyoutline);
  const float base_y = p.spacetop + ruby_band + p.spacemiddle;
  // This matches FullLineHeight: the ruby band is at spacetop and the base starts below it after
  // spacemiddle.
  block->SetBlockHeight(base_y + static_cast<float>(p.size + p.shadow + 2 * p.outline) +
                        p.spacebottom);
  for (const auto& c : rubies) c->SetTop(p.spacetop);
  for (const auto& c : base) c->SetTop(base_y);
  // Kept after placing, so RestoreMadeValues returns each character to its spread position inside
  // the block.
  for (const auto& c : rubies) c->KeepMadeValues();
  for (const auto& c : base) c->KeepMadeValues();
  block->entirealpha = p.entirealpha;
  block->entirexscale = p.entirexscale;
  block->entireyscale = p.entireyscale;
  block->entirerotate = p.entirerotate;
  block->SetAlpha(p.entirealpha);
  block->SetXScale(p.entirexscale);
  block->SetYScale(p.entireyscale);
  block->SetRotate(p.entirerotate);
  block->SetVisible(p.visible);
  return block;
}

void CTextLayer::InitChar(CTextOneChar& character, uint16_t code, bool is_ruby) {
  const CFontProperty& p = m_property;
  character.SetIndex(m_char_count++);
  character.SetCode(code);
  character.SetRuby(is_ruby);
  CClippedSurface glyph;
  if (m_fonts) glyph = m_fonts->GetGlyph(code, p.color, p.shadowcolor, p.outlinecolor);
  LayerPtr picture;
  // A picture layer is made only for a non-empty glyph with a factory present. Otherwise the
  // character still takes an index and an advance but draws nothing.
  if (!glyph.IsEmpty() && m_graphics) {
    picture = m_graphics->CreateLayer();
    if (picture) {
      picture->SetSurface(glyph.surface);
      picture->SetClip(TRectF(glyph.left, glyph.top, glyph.width, glyph.height));
      picture->SetLayerMode(p.layermode);
    }
  }
  character.SetGlyph(std::move(picture), glyph.width, glyph.height);
  // Each advance carries its row's kerning; CreateBlock removes one of these again when comparing
  // rows.
  character.SetAdvance(glyph.width + (is_ruby ? p.rubykerning : p.kerning));
  character.SetAlpha(p.alpha);
  character.SetXScale(p.xscale);
  character.SetYScale(p.yscale);
  character.SetRotate(p.rotate);
}

std::shared_ptr<CTextOneChar> CTextLayer::CreateChar(uint16_t code, bool is_ruby) {
  auto character = std::make_shared<CTextOneChar>();
  InitChar(*character, code, is_ruby);
  return character;
}

// --- placing -------------------------------------------------------------------

bool CTextLayer::PlaceBlock(const std::shared_ptr<CTextOneBlock>& block) {
  const float area = m_property.width;
  COneLine& line = CurrentLine();
  m_laid_out = false;
  // Wrapping is considered only when the line already holds a block, so a block alone on a line is
  // never wrapped away. AddBlock has already rejected blocks wider than the area.
  if (!line.GetBlocks().empty() && line.GetLineWidth() + block->GetBlockWidth() > area) {
    // Hanging punctuation: a character that may not start a line stays on
    // this one, past the margin, also on the last line of the area. The next
    // line starts only when a character comes that needs it, so a line that
    // ends in a hanging character is never followed by an empty one.
    if (m_property.hung && !m_pulling && (block->GetFlags() & kBlockNoLineStart) &&
        line.GetLineWidth() <= area && CountCharBlocks(line) > 0 &&
        m_current_y + block->GetBlockHeight() <= m_property.height) {
      line.AddBlock(block);
      return false;
    }
    // Wrap: characters that may not end a line go down with the block.
    std::vector<CTextOneLine::BlockPtr> kept;
    // At least one character block always stays on the line, so a run of brackets cannot empty it.
    while (CountCharBlocks(line) >= 2 && (line.GetBlocks().back()->GetFlags() & kBlockNoLineEnd)) {
      // Inserting at the front keeps the carried blocks in their original order for the
      // re-placement below.
      kept.insert(kept.begin(), line.RemoveLastBlock());
    }
    // The new line must fit below; otherwise nothing changes.
    float needed = block->GetBlockHeight();
    for (const auto& k : kept) needed = std::max(needed, k->GetBlockHeight());
    // An indented new line begins with the indent block, so it needs at least a full line height.
    if (!m_indent_x.empty()) needed = std::max(needed, FullLineHeight());
    if (m_current_y + line.GetLineHeight() + needed > m_property.height) {
      // On overflow the carried blocks go back onto the line, leaving it as it was before the
      // call.
      for (auto& k : kept) line.AddBlock(std::move(k));
      return true;
    }
    line.Align(m_property, FullLineHeight());
    m_current_y += line.GetLineHeight();
    // If the indented line cannot hold the block, the innermost indent is dropped. For example,
    // area 400, indent 380 and block 30: 410 > 400, so the indent goes.
    if (!m_indent_x.empty() && area < m_indent_x.back() + block->GetBlockWidth()) {
      m_indent_x.pop_back();
      m_closers.pop_back();
    }
    StartLine();
    // Each carried block is placed recursively, so it could itself wrap or hang.
    for (const auto& k : kept) PlaceBlock(k);
    return PlaceBlock(block);
  }
  // This is the vertical check for a block that needs no wrap.
  if (m_current_y + block->GetBlockHeight() > m_property.height) return true;
  // A line counts as empty when it has no blocks or holds only the indent block.
  const bool line_empty =
      line.GetBlocks().empty() || (line.GetBlocks().size() == 1 && line.GetCharCount() == 0 &&
                                   !m_indent_x.empty());
  if (m_current_line > 0 && (block->GetFlags() & kBlockNoLineStart) && line_empty) {
    // It could not hang (hanging is off, or the line above already reaches
    // past the margin).
    COneLine& previous = *m_lines[m_current_line - 1];
    if (previous.GetBlocks().size() >= 2) {
      // Pull the last character down so that this one does not start the line.
      m_pulling = true;
      // The previous line loses its last block, which moves down so the prohibited character does
      // not open the line. That line is then aligned again for its new width.
      CTextOneLine::BlockPtr pulled = previous.RemoveLastBlock();
      PlaceBlock(pulled);
      previous.Align(m_property, FullLineHeight());
      return PlaceBlock(block);
    }
  }
  // m_pulling stays set through the pulled block's own placement and is cleared once a block lands
  // here.
  m_pulling = false;
  line.AddBlock(block);
  return false;
}

void CTextLayer::NewLine(bool only_if_used) {
  COneLine& line = CurrentLine();
  if (only_if_used) {
    if (line.GetBlocks().empty()) return;
    // A line holding only a block without characters, such as the indent block or a glyph holder,
    // is emptied rather than ended.
    if (line.GetBlocks().size() == 1 && line.GetCharCount() == 0) {
      line.RemoveLastBlock();
      m_laid_out = false;
      return;
    }
  }
  // This makes the next block skip the prohibit flags; AddBlock clears it after that block is
  // made.
  m_line_broken = true;
  line.Align(m_property, FullLineHeight());
  m_current_y += line.GetLineHeight();
  StartLine();
}

void CTextLayer::Layout() {
  COneLine& current = CurrentLine();
  // Earlier lines were aligned when they ended; the current one is aligned here, each time the
  // layout runs.
  if (!current.GetBlocks().empty()) current.Align(m_property, FullLineHeight());
  CFontProperty& p = m_property;
  float y = 0;
  float widest = 0;
  for (const auto& line : m_lines) {
    line->SetTextY(y);
    if (p.vertical) {
      line->SetLeft(p.left + p.width - y);
      line->SetTop(p.top);
      line->SetRotate(90);
    } else {
      line->SetLeft(p.left);
      line->SetTop(p.top + y);
      line->SetRotate(0);
    }
    y += line->GetLineHeight();
    widest = std::max(widest, line->GetLineWidth());
  }
  if (p.anchorcenter) {
    switch (p.align) {
      case kAlignCenter:
      case kAlignEqualize:
        p.entireanchorx = p.width / 2;
        break;
      case kAlignRight:
        p.entireanchorx = p.width - widest / 2;
        break;
      default:
        p.entireanchorx = widest / 2;
        break;
    }
    // The vertical centre is half the total height of all lines.
    p.entireanchory = y / 2;
  }
  // Text that no effect is moving any more stands as it was made again: what
  // a stopped appear effect or a finished hide effect left behind goes, so
  // that the next effects (scein after sceout) start from there. While an
  // appear effect runs nothing is reset, so that text added meanwhile does
  // not make the appearing characters jump.
  const bool at_rest = IsAppearFinished();
  // Every block turns and scales about the one anchor of the whole text.
  for (const auto& line : m_lines) {
    for (const auto& block : line->GetBlocks()) {
      if (at_rest) block->RestoreMadeValues();
      // Each anchor is taken relative to the block's own place, so every block turns and scales
      // about the same point of the whole text.
      block->SetAnchorX(p.entireanchorx - block->GetX());
      block->SetAnchorY(p.entireanchory - line->GetTextY() - block->GetY());
    }
  }
  // This stays set until placing a block, starting a line or emptying a line clears it.
  m_laid_out = true;
}

void CTextLayer::SetGlyph(DisplayObjectPtr object) {
  for (const auto& line : m_lines) {
    for (const auto& block : line->GetBlocks()) {
      // The glyph is detached from every block first, so at most one block holds it afterwards.
      if (block->GetAttached()) block->AttachGlyph(nullptr, false);
    }
  }
  if (!object) return;
  if (CurrentLine().GetBlocks().empty()) {
    // An empty block is made to hold the glyph. If PlaceBlock overflows, the line stays empty and
    // the glyph is not attached.
    PlaceBlock(CreateBlock("", ""));
    if (!CurrentLine().GetBlocks().empty()) {
      CurrentLine().GetBlocks().back()->AttachGlyph(std::move(object), false);
    }
    return;
  }
  COneLine& line = CurrentLine();
  // In vertical text the glyph adds no width, so the room test depends only on the line width.
  const float needed = m_property.vertical ? 0 : object->GetWidth();
  if (m_property.width >= needed + line.GetLineWidth()) {
    line.GetBlocks().back()->AttachGlyph(std::move(object), false);
  } else {
    // With no room left at the right, the glyph goes under the line's first block instead.
    line.GetBlocks().front()->AttachGlyph(std::move(object), true);
  }
}

}  // namespace velmora
