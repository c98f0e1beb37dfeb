// CTextLayer: construction, settings, and the frame passes over its lines.
#include "text/text_layer.h"

#include <algorithm>

#include "services/animation_service.h"
#include "animation/tween_registry.h"
#include "fonts/font_renderer.h"
#include "layers/layer_factory.h"
#include "storage/encoding.h"

namespace velmora {
namespace {

// Characters that may not start a line. MakeSet always adds the ASCII list; the wide forms are
// added as they are for UTF-8, converted with Utf8ToShiftJis for Shift_JIS, and left out for any
// other charset.
constexpr const char* kAsciiLineStart[] = {"!", "?", "%", ")", "]", "}", ",", ".", ":", ";"};
constexpr const char* kWideLineStart[] = {"、", "。", "，", "．", "・", "：", "；", "！",
                                          "？", "」", "』", "）", "｝", "〕", "］", "】"};
// Opening brackets that may not end a line; CreateBlock flags such a block with kBlockNoLineEnd,
// and PlaceBlock carries it down with the block that wraps.
constexpr const char* kAsciiLineEnd[] = {"(", "[", "{"};
constexpr const char* kWideLineEnd[] = {"「", "『", "（", "｛", "〔", "［", "【"};

template <size_t A, size_t W>
CTextLayer::CharSet MakeSet(int32_t charset, const char* const (&ascii)[A],
                            const char* const (&wide)[W]) {
  CTextLayer::CharSet set(std::begin(ascii), std::end(ascii));
  if (charset == kEncodingUtf8) {
    set.insert(std::begin(wide), std::end(wide));
  } else if (charset == kEncodingShiftJis) {
    for (const char* c : wide) set.insert(Utf8ToShiftJis(c));
  }
  return set;
}

}  // namespace

CTextLayer::CharSet DefaultLineStartSet(int32_t charset) {
  return MakeSet(charset, kAsciiLineStart, kWideLineStart);
}

CTextLayer::CharSet DefaultLineEndSet(int32_t charset) {
  return MakeSet(charset, kAsciiLineEnd, kWideLineEnd);
}

// m_charset must already be set before ResetProhibit builds the default sets. StartLine gives the
// layer a current line from the start, which CurrentLine, GetCurrentBottom and GetLastLineWidth
// index into.
CTextLayer::CTextLayer(std::shared_ptr<CFontRenderer> fonts,
                       std::shared_ptr<ILayerFactory> graphics,
                       std::shared_ptr<IAnimationService> animation, int32_t charset)
    : m_fonts(std::move(fonts)),
      m_graphics(std::move(graphics)),
      m_animation(std::move(animation)),
      m_property(charset),
      m_charset(charset) {
  if (m_fonts) m_fonts->SetCharset(charset);
  ResetProhibit();
  StartLine();
}

CTextLayer::~CTextLayer() = default;

// The copy shares the same renderer, factory and animation objects. With copy_state it also takes
// the display state and the property, but none of the lines, so it starts with no text.
std::shared_ptr<IDisplayObject> CTextLayer::Clone(bool copy_state) const {
  auto copy = std::make_shared<CTextLayer>(m_fonts, m_graphics, m_animation, m_charset);
  if (copy_state) {
    copy->CopyDisplayState(*this);
    copy->m_property = m_property;
  }
  return copy;
}

// Both sizes are the property's text area, not the extent of the laid-out text.
float CTextLayer::GetWidth() const { return m_property.width; }
float CTextLayer::GetHeight() const { return m_property.height; }

uint32_t CTextLayer::GetDirty() {
  // A hidden layer's lines are neither laid out nor drawn until it shows.
  if (!GetVisible()) return CDisplayObject::GetDirty();
  uint32_t bits = CDisplayObject::GetDirty();
  // Text that is not laid out reports dirty pixels, so a frame follows in which OnUpdate or
  // OnRender runs Layout.
  if (!m_laid_out) bits |= kDirtyPixels;
  ForEachLine([&bits](COneLine& line) { bits |= line.GetDirty(); });
  return bits;
}

void CTextLayer::CommitDirty() {
  CDisplayObject::CommitDirty();
  ForEachLine([](COneLine& line) { line.CommitDirty(); });
}

void CTextLayer::ExtendBounds(TRectF& rect, const CMatrix2D& matrix, bool skip_local) {
  CMatrix2D m = matrix;
  // The local transform is applied once here, and each line then adds its own transform because
  // skip_local is false.
  if (!skip_local) ApplyLocalTransform(m);
  ForEachLine([&](COneLine& line) { line.ExtendBounds(rect, m, false); });
}

template <typename F>
void CTextLayer::ForEachLine(F&& f) {
  // Fading lines go first, so the current text is drawn over text that is still disappearing.
  for (const auto& line : m_fading) f(*line);
  for (const auto& line : m_lines) f(*line);
}

void CTextLayer::OnUpdate(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  if (!m_laid_out) Layout();
  // Polled every frame while fading lines remain; the result is not used here.
  if (!m_fading.empty()) IsClearFinished();
  ForEachLine([&](COneLine& line) { line.Update(world_matrix, alpha); });
}

void CTextLayer::OnRender(const CMatrix2D& world_matrix, float alpha, uint32_t) {
  if (!m_laid_out) Layout();
  ForEachLine([&](COneLine& line) { line.Render(world_matrix, alpha); });
}

float CTextLayer::GetMaxLineWidth() const {
  float widest = 0;
  // The loop stops at whichever comes first, the current line or the end of m_lines.
  for (size_t i = 0; i <= m_current_line && i < m_lines.size(); ++i) {
    widest = std::max(widest, m_lines[i]->GetLineWidth());
  }
  return widest;
}

float CTextLayer::GetCurrentBottom() const {
  // m_current_y is the sum of the heights of the lines ended above, so adding the current line's
  // height gives its bottom.
  return m_current_y + m_lines[m_current_line]->GetLineHeight();
}

float CTextLayer::GetLastLineWidth() const { return m_lines.back()->GetLineWidth(); }

void CTextLayer::SetCharset(int32_t charset) {
  m_charset = charset;
  if (m_fonts) m_fonts->SetCharset(charset);
  ResetProhibit();
}

void CTextLayer::SetProhibit(const CharSet& line_start, const CharSet& line_end) {
  m_line_start = line_start.empty() ? DefaultLineStartSet(m_charset) : line_start;
  m_line_end = line_end.empty() ? DefaultLineEndSet(m_charset) : line_end;
}

void CTextLayer::ResetProhibit() {
  m_line_start = DefaultLineStartSet(m_charset);
  m_line_end = DefaultLineEndSet(m_charset);
}

void CTextLayer::SetIndent(const IndentMap& pairs, int32_t limit, bool nesting) {
  m_indent = pairs;
  m_indent_limit = limit;
  m_indent_nesting = nesting;
}

void CTextLayer::SetWordParts(const CharSet& parts) { m_word_parts = parts; }

// The overflow of the layer's own property is kept, whatever the incoming property holds.
void CTextLayer::SetProperty(const CFontProperty& property) {
  const int32_t overflow = m_property.overflow;
  m_property = property;
  m_property.overflow = overflow;
}

// This is the same sum that CreateBlock uses for a block's height. For example, spacetop 2, ruby
// 10+0+2·1, spacemiddle 1, base 24+2+2·1 and spacebottom 3 give 2+12+1+28+3 = 46.
float CTextLayer::FullLineHeight() const {
  const CFontProperty& p = m_property;
  return p.spacetop + static_cast<float>(p.rubysize + p.rubyshadow + 2 * p.rubyoutline) +
         p.spacemiddle + static_cast<float>(p.size + p.shadow + 2 * p.outline) + p.spacebottom;
}

size_t CTextLayer::CharLength(std::string_view text) const {
  if (text.empty()) return 0;
  const auto length =
      static_cast<size_t>(CharacterLength(m_charset, static_cast<unsigned char>(text[0])));
  // The clamp makes sure each step advances at least one byte and never runs past the end. A lead
  // byte that claims 3 bytes when only 2 remain gives 2.
  return std::clamp<size_t>(length, 1, text.size());
}

CTextLayer::COneLine& CTextLayer::CurrentLine() { return *m_lines[m_current_line]; }

void CTextLayer::StartLine() {
  m_lines.push_back(CreateLine());
  m_current_line = m_lines.size() - 1;
  m_laid_out = false;
  if (!m_indent_x.empty()) {
    // An empty block as wide as the innermost indent pushes the line's text to just after the
    // opening bracket.
    std::shared_ptr<CTextOneBlock> indent = CreateBlock("", "");
    indent->SetBlockWidth(m_indent_x.back());
    CurrentLine().AddBlock(std::move(indent));
  }
}

std::shared_ptr<CTextLayer::COneLine> CTextLayer::CreateLine() {
  return std::make_shared<COneLine>();
}

std::vector<int32_t> CTextLayer::GetLineStartIndices() const {
  std::vector<int32_t> starts;
  int32_t index = 0;
  for (const auto& line : m_lines) {
    starts.push_back(index);
    // The running sum of character counts, so lines holding 5, 3 and 0 characters give 0, 5 and 8.
    index += line->GetCharCount();
  }
  return starts;
}

}  // namespace velmora
