#pragma once
// A message layer for layout tests built on the fixed box font, so that the
// numbers never depend on the fonts installed on the machine.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "services/animation_service.h"
#include "animation/tween_registry.h"
#include "box_font.h"
#include "fonts/font_renderer.h"
#include "fonts/glyph_cache.h"
#include "storage/encoding.h"
#include "text/text_layer.h"

namespace velmora {

// The tween registry alone, as the animation subsystem shares it.
class CTestAnimation : public IAnimationService {
 public:
  void AdvanceTweens(uint32_t now) override { m_tweens.Advance(now); }
  CTweenRegistry& GetTweens() override { return m_tweens; }

 private:
  CTweenRegistry m_tweens;
};

// The text of a character (UTF-8), from its code in `charset`.
inline std::string CharText(const CTextOneChar& c, int32_t charset) {
  const uint16_t code = c.GetCode();
  if (charset == kEncodingUtf8) return Utf16ToUtf8(std::u16string(1, char16_t(code)));
  if (code < 0x100) return std::string(1, static_cast<char>(code));
  const char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
  return ShiftJisToUtf8(std::string_view(bytes, 2));
}

inline std::shared_ptr<CFontRenderer> MakeBoxRenderer() {
  return std::make_shared<CFontRenderer>(
      std::vector<std::shared_ptr<CFont>>{std::make_shared<CBoxFont>()}, SurfaceFactory());
}

class TextLayerTest : public ::testing::Test {
 protected:
  void TearDown() override { CGlyphCache::Get().Clear(); }

  // A layer of the box face, size 10, ruby size 5 (lines 15 high), in
  // `charset`, with the text area `width` x `height`.
  std::shared_ptr<CTextLayer> MakeLayer(float width, float height = 480,
                                        int32_t charset = kEncodingUtf8) {
    auto layer = std::make_shared<CTextLayer>(MakeBoxRenderer(), nullptr, m_animation, charset);
    CFontProperty& p = layer->GetProperty();
    p.face = p.rubyface = "box";
    p.size = 10;
    p.rubysize = 5;
    p.width = width;
    p.height = height;
    return layer;
  }

  // Lines separated by " | ", blocks by spaces, each block as its base
  // text "@" its x in the line; an empty block (indentation) is "_@x".
  static std::string Describe(const CTextLayer& layer, int32_t charset = kEncodingUtf8) {
    std::string out;
    const auto& lines = layer.GetLines();
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i]->GetBlocks().empty() && i + 1 == lines.size() && i > 0) break;
      if (i > 0) out += " | ";
      bool first = true;
      for (const auto& block : lines[i]->GetBlocks()) {
        if (!first) out += ' ';
        first = false;
        std::string text;
        for (const auto& c : block->GetBaseChars()) text += CharText(*c, charset);
        out += (text.empty() ? "_" : text) + "@" + Number(block->GetX());
      }
    }
    return out;
  }

  static std::string Number(float v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", v);
    return buffer;
  }

  std::shared_ptr<CTestAnimation> m_animation = std::make_shared<CTestAnimation>();
};

}  // namespace velmora
