#pragma once
// Message layers with links over the box test font (text_fixture.h), with
// the software renderer making their pictures, a tween registry on a clock
// the test moves, and a pointer the test places.

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "graphics/software_renderer.h"
#include "text/linkable_text_layer.h"
#include "text_fixture.h"

namespace velmora {

class CTestPointer final : public ILinkPointer {
 public:
  std::optional<TPointF> GetPointer() override { return position; }
  bool IsClicked() override { return clicked; }
  std::optional<TPointF> position;
  bool clicked = false;
};

class LinkLayerTest : public ::testing::Test {
 protected:
  void TearDown() override { CGlyphCache::Get().Clear(); }

  // The box face at size 10 (ASCII 5 pixels wide, ten to a line), ruby 5.
  std::shared_ptr<CLinkableTextLayer> MakeLayer(int32_t charset = kEncodingUtf8) {
    auto layer = std::make_shared<CLinkableTextLayer>(MakeBoxRenderer(), m_graphics, m_animation,
                                                      charset, m_pointer);
    CFontProperty& p = layer->GetProperty();
    p.face = p.rubyface = "box";
    p.size = 10;
    p.rubysize = 5;
    p.width = 50;
    p.height = 100;
    return layer;
  }

  // One frame: tweens at `now`, then the update pass.
  void Frame(CLinkableTextLayer& layer, uint32_t now) {
    m_animation->AdvanceTweens(now);
    layer.Update(CMatrix2D(), 1.0f);
    layer.CommitDirty();
    m_pointer->clicked = false;
  }

  std::shared_ptr<CSoftwareRenderer> m_graphics = std::make_shared<CSoftwareRenderer>();
  std::shared_ptr<CTestAnimation> m_animation = std::make_shared<CTestAnimation>();
  std::shared_ptr<CTestPointer> m_pointer = std::make_shared<CTestPointer>();
};

}  // namespace velmora
