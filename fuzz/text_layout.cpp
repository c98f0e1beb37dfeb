// Lays out arbitrary scenario bytes in a message layer: the first bytes
// choose the charset, the area, the alignment, hanging, word parts, an
// indent pair and ruby; the rest is the text, cut at byte 0x01 into units
// that alternate between text and ruby. Checks that cleaning, cutting,
// placing, laying out, showing and clearing never fail on any input.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "fonts/font.h"
#include "fonts/font_renderer.h"
#include "storage/encoding.h"
#include "text/text_layer.h"
#include "text/text_tags.h"

namespace {

// Every character is a box: ASCII half the size wide, others the size.
class CFuzzFont : public velmora::CFont {
 public:
  bool Select(std::string_view, int32_t, uint8_t size, bool, bool, bool) override {
    m_size = size;
    return size == 0;
  }
  bool RenderGlyph(uint16_t code, velmora::CGlyphBitmap& glyph) override {
    glyph = velmora::CGlyphBitmap();
    glyph.advance = code < 0x80 ? m_size / 2 : m_size;
    glyph.cellHeight = m_size;
    return code == 0xFFFF;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace velmora;
  if (size < 6) return 0;
  const int32_t charset = data[0] % 3 == 0 ? kEncodingShiftJis : (data[0] % 3 == 1 ? kEncodingUtf8 : kEncodingEucJp);
  auto fonts = std::make_shared<CFontRenderer>(
      std::vector<std::shared_ptr<CFont>>{std::make_shared<CFuzzFont>()}, SurfaceFactory());
  auto layer = std::make_shared<CTextLayer>(fonts, nullptr, nullptr, charset);
  CFontProperty& p = layer->GetProperty();
  p.face = p.rubyface = "fuzz";
  p.size = 8;
  p.rubysize = data[1] & 1 ? 4 : 0;
  p.width = static_cast<float>(data[2]);
  p.height = static_cast<float>(data[3]);
  p.align = data[4] & 3;
  p.hung = (data[4] & 4) != 0;
  p.vertical = (data[4] & 8) != 0;
  if (data[4] & 16) layer->SetWordParts({"a", "b", "\xE3\x81\x82"});
  if (data[4] & 32) layer->SetIndent({{"(", ")"}, {"[", "]"}}, data[5] & 7, (data[5] & 8) != 0);
  const std::string_view input(reinterpret_cast<const char*>(data + 6), size - 6);
  bool bad = false;
  const std::string text = CTextTags::CleanText(input, charset, bad);
  size_t start = 0;
  bool ruby = false;
  std::string base;
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != '\x01') continue;
    const std::string_view unit = std::string_view(text).substr(start, i - start);
    if (ruby) {
      layer->AddBlock(base, unit);
    } else {
      size_t rest = 0;
      if (layer->AddText(unit, rest) < 0 && rest > unit.size()) __builtin_trap();
      base = std::string(unit.substr(0, 8));
    }
    ruby = !ruby && (data[1] & 1);
    start = i + 1;
  }
  layer->NewLine(true);
  layer->Layout();
  layer->ShowText({}, false);
  layer->SetGlyph(nullptr);
  layer->ClearText();
  return 0;
}
