#pragma once
// Message layers over a fixed glyph source (every character 8 pixels wide,
// whatever the system's fonts), the software renderer, a tween registry on
// a clock the test moves, and a pointer the test places.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "../fonts/renderer_fixture.h"
#include "animation/animation_service.h"
#include "animation/tween_registry.h"
#include "graphics/software_renderer.h"
#include "storage/encoding.h"
#include "text/linkable_text_layer.h"

namespace velmora {

class CTestAnimation final : public IAnimationService {
 public:
  void AdvanceTweens(uint32_t now) override { registry.Advance(now); }
  CTweenRegistry& GetTweens() override { return registry; }
  CTweenRegistry registry;
};

class CTestPointer final : public ILinkPointer {
 public:
  std::optional<TPointF> GetPointer() override { return position; }
  bool IsClicked() override { return clicked; }
  std::optional<TPointF> position;
  bool clicked = false;
};

class TextLayerTest : public GlyphCacheTest {
 protected:
  static constexpr const char* kFace = "Test";

  std::shared_ptr<CLinkableTextLayer> MakeLayer(int32_t charset = kEncodingUtf8) {
    auto fonts = MakeRenderer(std::make_shared<CFixedFont>(kFace));
    auto layer = std::make_shared<CLinkableTextLayer>(fonts, m_graphics, m_animation, charset,
                                                      m_pointer);
    CFontProperty property = layer->GetProperty();
    property.face = kFace;
    property.rubyface = kFace;
    property.size = 10;
    property.rubysize = 5;
    property.width = 80;
    property.height = 100;
    layer->SetProperty(property);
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
